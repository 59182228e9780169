// Export format keys (see cli_export_formats.h).
#include "cli/data/cli_export_formats.h"

#include "cli/cli_options.h"
#include "core/text/text_utf.h"
#include "tabular/export/export_job.h"
#include "tabular/tabular_slots.h"

int64_t CliExportFormatOfKey(std::string_view key, bool withSqlInsertKey) {
  const std::string k = CliLowerAscii(key);
  if (k.empty()) return 0;
  if (k == "csv") return kExportCsv;
  if (k == "tsv" || k == "tab") return kExportTsv;
  if (k == "jsonl" || k == "ndjson") return kExportJsonLines;
  if (k == "md" || k == "markdown") return kExportMarkdown;
  if (k == "sql" || k == "sqlinsert" || (withSqlInsertKey && k == "sql_insert")) return kExportSqlInsert;
  if (k == "parquet") return kExportParquet;
  if (k == "xlsx" || k == "excel") return kExportXlsx;
  if (G_PluginRegistryFindExporterSlot && G_PluginRegistryFindExporterSlot(Utf8ToUtf16(k))) return kExportPlugin;
  return 0;
}
