// The preview's source and reset callback; see preview_source.h.
#include "view/preview/preview_source.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "view/open/session_text_range.h"
#include "view/wiring/view_settings.h"
#include "view/preview/session_preview.h"

namespace {

// One rule of the page styles: what both have, and what each adds.
struct StyleRule {
  const char* selector;
  const char* both;
  // One of these two is appended straight after the shared part, so every non-empty string has to
  // end with a semicolon.
  const char* noWrap;
  const char* wrap;
};

constexpr const char* kBreakWords = "overflow-wrap:anywhere;word-break:break-word;";

// Order matters: between equally specific selectors the later rule wins, so "pre" and "code" must
// follow "pre, code", and "th" must follow "th, td", to be able to refine them.
constexpr StyleRule kRules[] = {
    {"*, *::before, *::after", "box-sizing:border-box;", "", ""},
    {"body",
     "font-family:-apple-system, BlinkMacSystemFont, 'Segoe UI', sans-serif;margin:0;padding:0;line-height:1.45;"
     "background:#ffffff;color:#1f2328;",
     "", kBreakWords},
    {"a", "color:#0969da;", "", kBreakWords},
    {"img, video, canvas, svg", "max-width:100%;height:auto;", "", ""},
    {"pre, code", "font-family:Consolas, 'Courier New', monospace;color:#1f2328;", "", ""},
    {"pre", "padding:10px;border:1px solid #d8d8d8;border-radius:4px;background:#f6f8fa;",
     "white-space:pre;word-break:normal;width:max-content;min-width:100%;",
     "overflow-x:hidden;overflow-y:auto;white-space:pre-wrap;word-break:break-word;overflow-wrap:anywhere;"
     "max-width:100%;"},
    {"code", "", "white-space:pre;overflow-wrap:normal;word-break:normal;",
     "white-space:pre-wrap;overflow-wrap:anywhere;word-break:break-word;"},
    {"blockquote", "margin:0;padding-left:12px;border-left:3px solid #d0d0d0;color:#57606a;", "", kBreakWords},
    {"del", "text-decoration:line-through;color:#57606a;", "", ""},
    {"input[type=checkbox]", "margin:0 0.35em 0.25em -1.4em;vertical-align:middle;", "", ""},
    {"table", "border-collapse:collapse;margin:8px 0;", "", "width:100%;max-width:100%;table-layout:fixed;"},
    {"th, td", "border:1px solid #d8d8d8;padding:6px 12px;", "", kBreakWords},
    {"th", "background:#f6f8fa;font-weight:600;", "", ""},
    {"tr:nth-child(2n)", "background:#fafbfc;", "", ""},
    {"p, li, h1, h2, h3, h4, h5, h6", "", "overflow-wrap:normal;word-break:normal;", kBreakWords},
    // Unwrapped, the page is as wide as its longest line and scrolls sideways; wrapped, it is the
    // pane's width so that prose breaks there.
    {".qv-viewport", "", "width:max-content;", "width:100%;"},
};

// With wrapping, the "a" rule becomes
// a{color:#0969da;overflow-wrap:anywhere;word-break:break-word;}; without it, only the colour
// remains.
std::string BuildStyleSheet(bool wrap) {
  std::string css;
  for (const StyleRule& r : kRules) {
    css += r.selector;
    css += '{';
    css += r.both;
    css += wrap ? r.wrap : r.noWrap;
    css += '}';
  }
  return css;
}

}  // namespace

const std::string& PreviewStyleSheet(int wrap) {
  // Both sheets are built on the first call and live until the program ends, so the returned
  // reference stays valid.
  static const std::string noWrap = BuildStyleSheet(false), wrapping = BuildStyleSheet(true);
  return wrap ? wrapping : noWrap;
}

int ResolvePreviewSource(EditorSession* s, std::string* source, std::string* styleSheet) {
  if (source) source->clear();
  // Tested at render time, since the session may have changed after the request was queued. A
  // refusal leaves the style sheet argument untouched and makes WritePhase end its cycle.
  if (!s || !PreviewOf(s).previewEnabled || s->language.CurrentHostGrammarID != 6 || IsMappedLargeFile(s)) return 0;
  // A length of 3,000,000 is cut to 2,097,152 and a negative one becomes 0. The cap applies before
  // conversion, so the UTF-8 text may hold more bytes than that. An empty document still answers
  // 1, and the renderer then produces its unavailable page.
  const int64_t length = std::clamp<int64_t>(GetSessionTextLength(s), 0, kPreviewSourceMaxChars);
  if (styleSheet) *styleSheet = PreviewStyleSheet(G_MarkdownPreviewWrap != 0);
  if (source) *source = Utf16ToUtf8(GetSessionTextRange(s, 0, length));
  return 1;
}

void ResetSessionPreviewState(EditorSession* s) {
  if (!s) return;
  SessionPreview& p = PreviewOf(s);
  // With the flag at 0, ResolvePreviewSource refuses the session. The view mode and split ratio
  // are not touched here.
  p.previewEnabled = 0;
  p.previewGadget = 0;
  p.previewInt = 0;
  p.previewByte = 0;
  std::fill(std::begin(p.previewInts), std::end(p.previewInts), 0);
  p.previewPaths[0].clear();
  p.previewPaths[1].clear();
}
