// The scripting window commands; see scripting_window_commands.h.
#include "scripting/ui/commands/scripting_window_commands.h"

#include <string>

#include "core/document/session/command_handlers.h"
#include "core/text/command_ids.h"
#include "core/text/text_utf.h"
#include "platform/os/folders.h"
#include "platform/ui/ui_desktop.h"
#include "scripting/plugins/plugin_loader.h"
#include "scripting/ui/hotkeys/script_hotkey_commands.h"
#include "scripting/ui/macros/macro_dialogs.h"
#include "scripting/ui/recipes/recipe_dialogs.h"
#include "scripting/ui/recipes/recipes_manager_window.h"
#include "scripting/ui/script_commands_ui.h"

namespace {

// Fits an action without parameters to the handler signature at compile time. The session and the
// id are dropped, and the answer is 1 even when the user cancelled the dialog.
template <void (*Action)()>
int Run(EditorSession*, int) {
  Action();
  return 1;
}

// Each opens without a session too.
template <void (*Action)(EditorSession*)>
int RunOn(EditorSession* s, int) {
  Action(s);
  return 1;
}

}  // namespace

void RegisterScriptingWindowCommands() {
  RegisterCommandHandler(Cmd_EditMacroSteps, {Run<EditMacroSteps>});
  RegisterCommandHandler(Cmd_SetMacroRepeat, {Run<SetMacroRepeatDialog>});
  RegisterCommandHandler(Cmd_SetMacroHotkey, {Run<SetMacroHotkeyDialog>});
  RegisterCommandHandler(Cmd_ShowLastMacroAsScript, {Run<ConvertMacroToScript>});
  RegisterCommandHandler(Cmd_RunScript, {RunOn<RunScriptFileDialog>});
  RegisterCommandHandler(Cmd_OpenScriptsFolder, {Run<OpenScriptsFolder>});
  // A lambda, since the dialog needs an argument: the empty path makes it ask for the script
  // first.
  RegisterCommandHandler(Cmd_AssignScriptHotkey, {[](EditorSession*, int) {
                           AssignScriptHotkeyDialog(std::u16string());
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_OpenPluginsFolder, {[](EditorSession*, int) {
                           const std::string folder = GetPluginsFolder();
                           // The folder is made before it is opened, so a first use has something
                           // to show. With no folder, or when it cannot be made, nothing opens and
                           // the handler still answers 1.
                           if (!folder.empty() && Platform_Folders::MakeDirectories(folder))
                             Ui::OpenWithDesktop(Utf8ToUtf16(folder));
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_RecipesManager, {RunOn<RecipesManagerWindow>});
  RegisterCommandHandler(Cmd_RunRecipe, {RunOn<RunRecipeDialog>});
  // NewRecipeDialog has a second parameter, and a default argument is not part of a function's
  // type, so RunOn cannot take it. Called from a lambda, its parent window defaults to -1.
  RegisterCommandHandler(Cmd_NewRecipe, {[](EditorSession* s, int) {
                           NewRecipeDialog(s);
                           return 1;
                         }});
}
