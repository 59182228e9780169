// The log tools' commands; see log_commands.h.
#include "logs/commands/log_commands.h"

#include "core/document/session/command_handlers.h"
#include "core/text/command_ids.h"
#include "logs/levels/level_filter.h"
#include "logs/levels/level_navigation.h"
#include "logs/tail/live_tail.h"

// Connects the log command ids to handlers, two for id ranges and one for a single id. The range
// handlers pass the id on to tell which command ran; without a session they do nothing but still
// answer 1.
void RegisterLogCommands() {
  RegisterCommandHandlers(Cmd_LogFilterOff, Cmd_LogFilterAllLevels, {[](EditorSession* s, int id) {
                            if (s) ApplyLogLevelFilter(s, id);
                            return 1;
                          }});
  // NavigateLogLevel receives every id between these two, so the ids' order matters.
  RegisterCommandHandlers(Cmd_NextError, Cmd_PreviousVisibleLine, {[](EditorSession* s, int id) {
                            if (s) NavigateLogLevel(s, id);
                            return 1;
                          }});
  // Live Tail toggles the active session's tail (it finds the session itself).
  RegisterCommandHandler(Cmd_LiveTail, {[](EditorSession*, int) {
                           ToggleLiveTail(nullptr);
                           return 1;
                         }});
}
