// The search and text tools' window commands; see search_window_commands.h.
#include "search/ui/search_window_commands.h"

#include "core/document/session/command_handlers.h"
#include "core/text/command_ids.h"
#include "search/ui/diff_view_commands.h"
#include "search/ui/find_bar.h"
#include "search/ui/goto_line_dialog.h"
#include "search/ui/value_inspector_window.h"
#include "view/wiring/view_settings.h"

// Ties each of the command ids below to a small handler that opens its dialog or the find bar.
// Find and Replace share one handler, which tells them apart by the id it is given. Every handler
// returns 1, even where a missing session makes it do nothing, so that 1 does not show that a
// window opened.
void RegisterSearchWindowCommands() {
  // Find and Replace bring back the highlights Esc dismissed.
  const CommandHandler openFindBar{[](EditorSession*, int id) {
    G_FindHighlightsDismissed = 0;
    // Only Cmd_Replace gives mode 1; a further id bound to this handler would open plain Find.
    FindBar_Open(id == Cmd_Replace ? 1 : 0);
    return 1;
  }};
  RegisterCommandHandler(Cmd_Find, openFindBar);
  RegisterCommandHandler(Cmd_Replace, openFindBar);
  RegisterCommandHandler(Cmd_SetLineRange, {[](EditorSession*, int) {
                           PromptFindLineRange();
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_GoToLine, {[](EditorSession* s, int) {
                           if (s) GotoLineDialog(s);
                           return 1;
                         }});
  // The diff requesters open without a session too: they ask for their files.
  RegisterCommandHandler(Cmd_DiffWithFile, {[](EditorSession* s, int) {
                           ShowDiffFilesDialog(s);
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_SideBySideDiff, {[](EditorSession* s, int) {
                           ShowSplitDiffDialog(s);
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_SmartValueInspector, {[](EditorSession* s, int) {
                           // The inspector's own result is dropped here, so a window that could
                           // not be opened still ends in 1.
                           if (s) ShowSmartValueInspector(s);
                           return 1;
                         }});
}
