#include "app/tabular/export_writers_wiring.h"

#include "datagrids/parquetexport/parquet_export.h"
#include "scripting/exporters/plugin_export.h"
#include "tabular/editor/export/csv_export_snapshot.h"
#include "tabular/export/export_job.h"
#include "tabular/tabular_slots.h"

void WireExportWriters() {
  G_WriteParquetExportSlot = ConvertCsvToParquet;
  G_WritePluginExportSlot = WritePluginExport;
  // A script's csv.export takes the tab's rows through it, with or without a window.
  G_SnapshotCsvExportRowsSlot = SnapshotCsvExportRows;
  G_PluginRegistryFindExporterSlot = [](const std::u16string& idOrExtension) {
    return FindPluginExporterSlot(idOrExtension) >= 0 ? 1 : 0;
  };
  PreparePluginExportResultLimit();
}
