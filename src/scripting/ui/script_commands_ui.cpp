// The Run Script requester and the Scripts folder (see script_commands_ui.h).
#include "scripting/ui/script_commands_ui.h"

#include "core/text/text_utf.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/ui_requesters.h"
#include "scripting/runs/script_files.h"
#include "scripting/runs/script_runs.h"

void RunScriptFileDialog(EditorSession* session) {
  const std::u16string chosen = Ui::OpenFileRequester(u"Run JavaScript", Utf8ToUtf16(GetScriptsFolder()),
                                                  u"JavaScript (*.js)|*.js|All Files (*.*)|*.*");
  if (!chosen.empty()) RunScriptFile(session, Utf16ToUtf8(chosen), kScriptTimeLimitMs);
}

void OpenScriptsFolder() {
  InstallBundledScripts();
  // The path goes to the desktop as one argument, never through a shell.
  Ui::OpenWithDesktop(Utf8ToUtf16(GetScriptsFolder()));
}
