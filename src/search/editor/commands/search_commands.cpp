// The find and text tools' commands; see search_commands.h.
#include "search/editor/commands/search_commands.h"

#include "core/document/session/command_handlers.h"
#include "core/text/command_ids.h"
#include "search/editor/find/find_commands.h"
#include "search/editor/find/replace_commands.h"
#include "search/editor/lines/line_operations.h"
#include "view/carets/selections.h"

namespace {

// A tool over the open session: nothing to do without one.
template <int (*Action)(EditorSession*)>
int OnSession(EditorSession* s, int) {
  // The action's own result is dropped: the command answers 1 whether the tool changed something,
  // found nothing to do or had no session.
  if (s) Action(s);
  return 1;
}

}  // namespace

void RegisterSearchCommands() {
  // The find steps look for the active session themselves when given none.
  RegisterCommandHandler(Cmd_FindNext, {[](EditorSession* s, int) {
                           ExecuteFindNext(s);
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_FindPrevious, {[](EditorSession* s, int) {
                           ExecuteFindPrevious(s);
                           return 1;
                         }});
  // The session argument is ignored because ReplaceAllInDocument takes none.
  RegisterCommandHandler(Cmd_ReplaceAll, {[](EditorSession*, int) {
                           ReplaceAllInDocument();
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_ApplySelectedResult, {OnSession<ApplyReplaceToSelectedResult>});
  // One handler serves the whole id range and derives the case mode from the id: Cmd_Uppercase
  // gives 1, the id after it 2. The ids must therefore stay consecutive and in the order
  // ChangeCase expects.
  RegisterCommandHandlers(Cmd_Uppercase, Cmd_TitleCase, {[](EditorSession* s, int id) {
                            if (s) ChangeCase(s, id - Cmd_Uppercase + 1);
                            return 1;
                          }});
  RegisterCommandHandler(Cmd_TrimTrailingWhitespace, {[](EditorSession* s, int) {
                           // The selection is looked up when the command runs, not at
                           // registration, so the flag describes the session as it is at that
                           // moment.
                           if (s) TrimTrailingWhitespace(s, HasAnySelection(s));
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_RemoveDuplicateLines, {OnSession<RemoveDuplicateLines>});
  RegisterCommandHandler(Cmd_NextBookmark, {OnSession<GotoNextBookmark>});
  RegisterCommandHandler(Cmd_PreviousBookmark, {OnSession<GotoPreviousBookmark>});
}
