// The view's commands; see view_commands.h.
#include "view/commands/view_commands.h"

#include "core/document/document_hooks.h"
#include "view/state/document_end.h"
#include "core/document/session/command_handlers.h"
#include "core/document/session/editor_session.h"
#include "core/text/command_ids.h"
#include "core/work/background_op.h"
#include "view/carets/caret_motion.h"
#include "view/carets/selections.h"
#include "view/editing/caret_editing.h"
#include "view/editing/clipboard_edits.h"
#include "view/editing/typing_edits.h"
#include "view/open/session_utilities.h"
#include "view/preview/markdown_preview.h"
#include "view/preview/preview_link.h"
#include "view/rows/split_panes.h"
#include "view/rows/word_wrap.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/preview/session_preview.h"

namespace {

// An edit of the active session: nothing to do without one.
template <void (*Action)()>
int OnActive(EditorSession* s, int) {
  if (s) Action();
  return 1;
}

void UpdateModeMenuChecks(EditorSession* s) {
  if (Document_Core::G_DocumentHooks.updateModeMenuChecks) Document_Core::G_DocumentHooks.updateModeMenuChecks(s);
}

// Editor only, editor and preview, preview only: the mode becomes the default of the next
// Markdown tab; the preview starts when it was off.
int MarkdownView(EditorSession* s, int id) {
  if (!s || !IsMarkdownFile(s->path)) return 1;
  const int64_t previous = PreviewOf(s).previewMode;
  const int mode = id - Cmd_MarkdownEditorOnly;
  if (mode == 0) Preview_Terminate(s);
  PreviewOf(s).previewMode = mode;
  G_DefaultMarkdownMode = mode;
  if (mode != 0 && previous == 0) {
    StartSessionPreview(s, 1);
    for (int i = 0; i < 3; ++i) WriteSessionPreview(s);
  }
  if (G_ViewShellSlots.layoutMainWindow) G_ViewShellSlots.layoutMainWindow(s);
  UpdateModeMenuChecks(s);
  return 1;
}

// Wrap Long Lines of the Markdown preview, while a Markdown tab shows it.
int WrapLongLines(EditorSession* s, int) {
  if (!s || s->language.CurrentHostGrammarID != 6 || !PreviewOf(s).previewEnabled) return 1;
  G_MarkdownPreviewWrap = G_MarkdownPreviewWrap ? 0 : 1;
  UpdateModeMenuChecks(s);
  StartSessionPreview(s, 0);
  return 1;
}

}  // namespace

void RegisterViewCommands() {
  RegisterCommandHandler(Cmd_Undo, {OnActive<UndoEdit>});
  RegisterCommandHandler(Cmd_Redo, {OnActive<RedoEdit>});
  RegisterCommandHandler(Cmd_Cut, {OnActive<CutSelection>});
  RegisterCommandHandler(Cmd_Copy, {OnActive<CopySelectionToClipboard>});
  RegisterCommandHandler(Cmd_Paste, {OnActive<PasteFromClipboard>});
  RegisterCommandHandler(Cmd_Delete, {OnActive<DeleteForward>});
  RegisterCommandHandler(Cmd_SelectAll, {OnActive<SelectAllText>});
  // The caret moves in the active session, found by the motion itself.
  RegisterCommandHandler(Cmd_DocumentStart, {[](EditorSession*, int) {
                           MoveCaretDocumentStart(0);
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_DocumentEnd, {[](EditorSession*, int) {
                           MoveCaretToDocumentEnd(false);
                           return 1;
                         }});
  // The wrap mode is program-wide: it is set without a session too.
  RegisterCommandHandlers(Cmd_NoWrap, Cmd_WrapByPage, {[](EditorSession* s, int id) {
                            SetWordWrapMode(s, id - Cmd_NoWrap);
                            return 1;
                          }});
  RegisterCommandHandler(Cmd_ToggleWordWrap, {[](EditorSession* s, int) {
                           SetWordWrapMode(s, G_WordWrapMode == 0 ? 2 : 0);
                           return 1;
                         }});
  // The menu commands say what they did in the status bar.
  RegisterCommandHandlers(Cmd_SplitOff, Cmd_SplitHorizontal, {[](EditorSession* s, int id) {
                            if (s) ToggleSplitView(s, id - Cmd_SplitOff, 1);
                            return 1;
                          }});
  RegisterCommandHandlers(Cmd_MarkdownEditorOnly, Cmd_MarkdownPreviewOnly, {MarkdownView});
  RegisterCommandHandler(Cmd_WrapLongLines, {WrapLongLines});
  RegisterCommandHandler(Cmd_ToggleBookmark, {[](EditorSession* s, int) {
                           if (s) ToggleBookmarkAtCaret(s);
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_ClearAllBookmarks, {[](EditorSession* s, int) {
                           if (s) ClearAllBookmarks(s);
                           return 1;
                         }});
}
