// The command dispatcher: every editor command, from a menu, a keyboard accelerator, the toolbar,
// the palette, a status-bar click, a macro replay or a self-check, ends in HandleMenuCommand,
// which maps the command id to its action. ExecuteCommand is the front door of the main loop and
// the palette: it honours the command's enabled flag and records it into a macro being recorded.
//
// The dispatcher holds little logic. A command its feature registered
// (core/document/session/command_handlers.h) goes to that handler; the shell's own commands and
// those not registered by a feature yet are its cases, which call the owning subsystem, fix the
// argument values, guard a few preconditions and report a few outcomes in the status bar. A
// command of the table whose feature did not register, or whose slot in command_services.h is
// empty, shows "<label without ...>: not available in this build." and answers 0, never a silent
// no-op.
// GUI thread only.
#pragma once

#include <string>

#include "platform/ui/ui_requesters.h"

struct EditorSession;

// 1 when the command was handled; 0 when it may not run now or has no action.
int ExecuteCommand(int id, int* quitFlag);
// 1 when the id has an action (also when that action then found nothing to do); 0 for ids
// without one, for a macro replay of a command it may not run, and for Exit during a replay.
// A null session: actions on a session do nothing. A null quit flag: Exit asks but never quits.
int HandleMenuCommand(EditorSession* session, int id, int replay, int* quitFlag);
// 1 for the commands a macro replay may run.
int IsCommandReplayable(int id);
// "<label without ...>: not available in this build." in the status bar; answers 0.
int ReportCommandNotAvailable(int id);

// The save requester's extension rule lives beside the requester (platform/ui/ui_requesters.h).
using Ui::ApplySaveRequesterExtension;
using Ui::AppendSelectedFilterExtension;

inline constexpr char16_t kOpenFilePatterns[] =
    u"All files (*.*)|*.*|Text files (*.txt)|*.txt|Log files (*.log)|*.log|CSV files (*.csv)|*.csv|Markdown files "
    u"(*.md)|*.md";
inline constexpr char16_t kMacroFilePatterns[] = u"Quorvex macro (*.tmacro)|*.tmacro|All files (*.*)|*.*";
