// The data profiler's registration; see profiler_wiring.h.
#include "app/sql/profiler_wiring.h"

#include "sql/ui/profiler/data_profiler_dialog.h"
#include "shell/commands/command_services.h"

void WireDataProfiler() {
  G_CommandServices.dataProfilerDialog = [](EditorSession* session) { DataProfilerDialog(session); };
}
