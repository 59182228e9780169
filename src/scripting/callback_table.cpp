// Filling the editor host table at start-up, and its layout guard (see callback_table.h).
#include "scripting/callback_table.h"

#include <cstddef>
#include <cstdio>

#include "core/document/session/editor_session.h"
#include "logs/report/log_report.h"
#include "scripting/editor_host/editor_host.h"
#include "scripting/file_host/file_host.h"
#include "scripting/host/js_host.h"
#include "scripting/host/js_host_exporters.h"
#include "scripting/plugins/plugin_loader.h"
#include "scripting/plugins/plugin_registry.h"
#include "scripting/script_run_state.h"

namespace {

// The answer texts stay valid until the bridge has copied them: one per thread, replaced by the
// next call.
const char* HostLogGenerateReport(void* host, const char* optionsJson) {
  thread_local std::string answer;
  answer = AnalyzeLogFromOptions(static_cast<EditorSession*>(host), optionsJson);
  return answer.c_str();
}

}  // namespace

JsHostTableLayout ProgramQvTableLayout() {
  JsHostTableLayout layout;
  layout.size = sizeof(QVCallbackTable);
  layout.firstOffset = offsetof(QVCallbackTable, documentGetLineCount);
  layout.midOffset = offsetof(QVCallbackTable, showMessage);
  layout.lastOffset = offsetof(QVCallbackTable, registerExporter);
  return layout;
}

int CheckCallbackTableLayout(const JsHostTableLayout& bridge, std::vector<std::string>* lines) {
  return CompareCallbackTableLayout("QVCallbackTable", bridge, ProgramQvTableLayout(), lines);
}

int CheckCallbackTableABI() {
  std::vector<std::string> lines;
  int ok = CheckCallbackTableLayout(JsHostQvTableLayout(), &lines);
  for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
  return ok;
}

int RegisterJsHostCallbacks() {
  CheckCallbackTableABI();
  EnsureScriptLock();
  // The bridge's event pump, Esc flag and main-thread wake are the window runtime's: the shell
  // hands them over at start-up (FillRuntimeSlots), so this table needs no window code.

  QVCallbackTable& t = G_QVCallbackTable;
  FillEditorHostCallbacks(t);
  FillFileHostCallbacks(t);
  // Slots 0 to 31 and 35 take the host procedures of the document, selection, CSV, log and app
  // callbacks, the file tools, the export projection, the CSV query/profile/diff callbacks and
  // log analysis as each becomes part of the program; until then a slot stays null and its
  // script member answers "Unbound host". Slots 36 and 37 file plugin registrations.
  // fs.readFile (32) and the reserved slots 33 and 34 stay null by design.
  t.logGenerateReport = HostLogGenerateReport;
  t.fsReadFile = nullptr;
  t.reserved33 = nullptr;
  t.reserved34 = nullptr;
  t.registerHighlightRule = HostRegisterHighlightRule;
  t.registerExporter = HostRegisterExporter;

  PluginRegistry_SetBridgeProcs(JsHostFreeExporters, JsHostDestroyContext);
  return 0;
}
