// The view's commands; see view_commands.h.
#include "view/commands/view_commands.h"

#include "core/document/large/large_file_session.h"
#include "core/document/session/command_handlers.h"
#include "core/document/session/editor_session.h"
#include "core/text/command_ids.h"
#include "view/carets/caret_motion.h"
#include "view/carets/selections.h"
#include "view/editing/caret_editing.h"
#include "view/editing/clipboard_edits.h"
#include "view/editing/typing_edits.h"
#include "view/open/session_utilities.h"
#include "view/rows/split_panes.h"
#include "view/rows/word_wrap.h"

namespace {

// An edit of the active session: nothing to do without one.
template <void (*Action)()>
int OnActive(EditorSession* s, int) {
  if (s) Action();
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
  RegisterCommandHandler(Cmd_ToggleBookmark, {[](EditorSession* s, int) {
                           if (s) ToggleBookmarkAtCaret(s);
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_ClearAllBookmarks, {[](EditorSession* s, int) {
                           if (s) ClearAllBookmarks(s);
                           return 1;
                         }});
}
