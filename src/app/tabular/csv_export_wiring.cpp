/*
 * Connects the grid's export to its worker events, to the cancel mark on a running job and to the
 * plugins' formats, then has the export writers registered as well.
 */
#include "app/tabular/csv_export_wiring.h"

#include "app/tabular/export_writers_wiring.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/background/worker_events.h"
#include "scripting/exporters/plugin_export.h"
#include "tabular/export/export_job.h"
#include "tabular/tabular_slots.h"
#include "tabular/editor/export/csv_export_events.h"
#include "tabular/editor/export/csv_export_snapshot.h"
#include "tabular/export/csv_export_worker.h"
#include "tabular/ui/export/csv_export_command.h"

void WireCsvExport() {
  G_TableStateHooks.markExportJobCanceled = [](CsvExportJob* job) { MarkCsvExportJobCanceled(job); };
  RegisterCsvExportEvents();
  G_CsvExportPluginChoicesSlot = [] {
    std::vector<CsvExportPluginChoice> out;
    // The list is built anew on each call, so it shows the exporters registered at that moment.
    for (const PluginExporterEntry& e : ListPluginExporters()) out.push_back({e.id, e.label, e.extension});
    return out;
  };
  WireExportWriters();
}
