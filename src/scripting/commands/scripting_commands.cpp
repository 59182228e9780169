// The macro and script commands; see scripting_commands.h.
#include "scripting/commands/scripting_commands.h"

#include "core/document/session/command_handlers.h"
#include "core/text/command_ids.h"
#include "core/document/session/editor_session.h"
#include "scripting/macros/macro_state.h"
#include "scripting/plugins/plugin_loader.h"
#include "scripting/runs/script_runs.h"

namespace {

// The action is a template argument, so each use becomes a plain function with the handler's
// signature that ignores session and id and answers 1.
template <void (*Action)()>
int Run(EditorSession*, int) {
  Action();
  return 1;
}

}  // namespace

void RegisterScriptingCommands() {
  RegisterCommandHandler(Cmd_StartMacroRecording, {Run<StartMacroRecording>});
  RegisterCommandHandler(Cmd_StopMacroRecording, {Run<StopMacroRecording>});
  // MacroIsRecording is read each time the command runs, not at registration, so the same command
  // starts a recording and then stops it.
  RegisterCommandHandler(Cmd_StartStopMacroRecording, {[](EditorSession*, int) {
                           (MacroIsRecording ? StopMacroRecording : StartMacroRecording)();
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_PlayLastMacro, {[](EditorSession*, int) {
                           PlayMacro(MacroRepeatCount);
                           return 1;
                         }});
  // The rules and exporters of the plugins read again; the editor repaints with the new rules.
  RegisterCommandHandler(Cmd_ReloadPlugins, {[](EditorSession*, int) {
                           ReloadPluginsCommand(std::string(), nullptr);
                           // Both hooks are tested before they are called, and a canvas hook
                           // answering false skips the repaint; the plugins are reloaded either
                           // way.
                           if (G_SessionHooks.editorCanvasExists && G_SessionHooks.editorCanvasExists() &&
                               G_SessionHooks.refreshActiveEditor)
                             G_SessionHooks.refreshActiveEditor();
                           return 1;
                         }});
  // One handler serves the whole range of script items, so it passes the id on to tell which was
  // chosen.
  RegisterCommandHandlers(Cmd_FirstScript, Cmd_LastScript, {[](EditorSession*, int id) {
                            RunScriptMenuItem(id);
                            return 1;
                          }});
}
