// The preview's ties to the editor; see preview_link.h.
#include "view/preview/preview_link.h"

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/session/session_preview_slots.h"
#include "core/files/path_masks.h"
#include "core/text/file_extension.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "core/work/slot_call.h"
#include "view/preview/markdown_preview.h"
#include "view/preview/markdown_render.h"
#include "view/preview/preview_source.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"
#include "view/preview/session_preview.h"

namespace {

constexpr int64_t kPreviewGadget = 19;

int64_t PreviewGadgetNumber() { return G_SessionHooks.previewGadgetNumber ? G_SessionHooks.previewGadgetNumber() : 0; }

bool WelcomePageShown() {
  const auto& due = Document_Core::G_DocumentHooks.shouldShowWelcomePage;
  return due && due();
}

// A path to turn into a file URL: absolute, or without any ":" (relative).
bool IsPathLike(const std::u16string& path) {
  return (!path.empty() && path[0] == u'/') || path.find(u':') == std::u16string::npos;
}

void EnsurePreviewWebView() {
  if (G_ViewWindowSlots.ensurePreviewWebView) G_ViewWindowSlots.ensurePreviewWebView();
}

// The language was set again: the tab's preview is recomputed, and an update is asked for when it
// is on and was off, or the language changed, or the caller forced it.
void OnSessionLanguageSet(EditorSession* s, bool changed, int force) {
  const int64_t wasOn = PreviewOf(s).previewEnabled;
  UpdateSessionPreviewFlag(s);
  if (PreviewOf(s).previewEnabled && (!wasOn || changed || force))
    CallSlot(Document_Core::G_DocumentHooks.requestPreviewUpdate, s);
}

void EndSessionPreview(EditorSession* s) {
  if (PreviewOf(s).previewEnabled || !PreviewOf(s).previewPaths[0].empty() || !PreviewOf(s).previewPaths[1].empty())
    Preview_Terminate(s);
}

// A step writes the preview of a Markdown tab shown "Split" or "Preview Only".
void StepSessionPreview(EditorSession* s) {
  const SessionPreview& p = PreviewOf(s);
  if (p.previewEnabled && IsMarkdownFile(s->path) && (p.previewMode == 1 || p.previewMode == 2)) WriteSessionPreview(s);
}

}  // namespace

bool IsPreviewShownForSession(EditorSession* s) {
  if (!s || IsSideBySideDiffActive() || WelcomePageShown()) return false;
  if (PreviewGadgetNumber() != kPreviewGadget) return false;
  const SessionPreview& p = PreviewOf(s);
  return IsMarkdownFile(s->path) && p.previewEnabled && p.previewMode != 0 && p.previewGadget == kPreviewGadget;
}

void OnPreviewLinkNavigate(EditorSession* s, const std::u16string& uri) {
  if (!s) return;
  size_t b = 0, e = uri.size();
  while (b < e && (uri[b] == u' ' || uri[b] == u'\t')) ++b;
  while (e > b && (uri[e - 1] == u' ' || uri[e - 1] == u'\t')) --e;
  const std::u16string trimmed = uri.substr(b, e - b);
  if (trimmed.empty()) return;
  const size_t hash = trimmed.find(u'#');
  std::u16string path = hash == std::u16string::npos ? trimmed : trimmed.substr(0, hash);
  const std::u16string fragment = hash == std::u16string::npos ? std::u16string() : trimmed.substr(hash);
  if (IsPathLike(path)) path = PathToFileUrl(path);
  if (path.empty()) return;
  const std::u16string full = path + fragment;
  PreviewOf(s).previewPaths[1] = Utf16ToUtf8(full);
  PreviewOf(s).previewPaths[0] = Utf16ToUtf8(path);
  if (IsPreviewShownForSession(s) && G_ViewWindowSlots.setWebViewUrl) G_ViewWindowSlots.setWebViewUrl(kPreviewGadget, full);
}

int UpdateSessionPreviewFlag(EditorSession* s) {
  if (!s) return 0;
  PreviewOf(s).previewEnabled = (s->language.CurrentHostGrammarID == 6 && !IsMappedLargeFile(s)) ? 1 : 0;
  const int64_t gadget = G_SessionHooks.previewGadgetNumber ? G_SessionHooks.previewGadgetNumber() : 0;
  if (PreviewOf(s).previewEnabled && gadget) {
    PreviewOf(s).previewGadget = gadget;
  } else {
    PreviewOf(s).previewGadget = 0;
    PreviewOf(s).previewPaths[0].clear();
    PreviewOf(s).previewPaths[1].clear();
  }
  return 0;
}

void StartSessionPreview(EditorSession* s, int immediate) {
  if (!s) return;
  EnsurePreviewWebView();
  UpdateSessionPreviewFlag(s);
  Preview_Request(s, immediate);
}

void WriteSessionPreview(EditorSession* s) {
  // The web view is made when a preview first needs it; the session then attaches to it.
  if (s && PreviewOf(s).previewGadget != kPreviewGadget) {
    EnsurePreviewWebView();
    if (PreviewGadgetNumber() == kPreviewGadget) UpdateSessionPreviewFlag(s);
  }
  Preview_Write(s);
}

void ChooseSessionPreviewMode(EditorSession* s, const std::string& path) {
  if (!s) return;
  const std::string ext = Document_Core::LowerExtension(path);
  if (ext == "md" || ext == "markdown") {
    const auto& chosen = Document_Core::G_DocumentHooks.defaultMarkdownMode;
    const int64_t mode = chosen ? chosen() : -1;
    PreviewOf(s).previewMode = mode >= 0 && mode <= 2 ? mode : 1;
  } else {
    PreviewOf(s).previewMode = 0;
  }
  const float r = PreviewOf(s).previewSplitRatio;
  if (!(r > 0.0f && r < 1.0f)) PreviewOf(s).previewSplitRatio = 0.5f;
}

void RegisterMarkdownPreview() {
  Preview_SetResolver(ResolvePreviewSource);
  Preview_SetNavigateCallback(OnPreviewLinkNavigate);
  Preview_SetResetCallback(ResetSessionPreviewState);
  G_SessionPreviewSlots.languageSet = OnSessionLanguageSet;
  G_SessionPreviewSlots.fileOpened = ChooseSessionPreviewMode;
  G_SessionPreviewSlots.closing = EndSessionPreview;
  // Edits and scrolling reach the preview only for sessions that have one: a keystroke in any
  // other document would otherwise append a trace line and keep a record for nothing.
  Document_Core::G_DocumentHooks.requestPreviewUpdate = [](EditorSession* s) {
    if (s && PreviewOf(s).previewEnabled) Preview_Request(s, 0);
  };
  G_BackgroundStepSlots.writePreview = [](EditorSession* s) { StepSessionPreview(s); };
  G_BackgroundStepSlots.warmMarkdownRenderer = [] { Preview_EnsureMarkdownEngine(); };
}
