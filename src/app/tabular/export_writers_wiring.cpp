#include "app/tabular/export_writers_wiring.h"

#include "datagrids/parquetexport/parquet_export.h"
#include "scripting/exporters/plugin_export.h"
#include "tabular/export/export_job.h"
#include "tabular/tabular_slots.h"

void WireExportWriters() {
  G_WriteParquetExportSlot = ConvertCsvToParquet;
  G_WritePluginExportSlot = WritePluginExport;
  G_PluginRegistryFindExporterSlot = [](const std::u16string& idOrExtension) {
    return FindPluginExporterSlot(idOrExtension) >= 0 ? 1 : 0;
  };
  PreparePluginExportResultLimit();
}
