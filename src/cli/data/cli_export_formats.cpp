// Export format keys (see cli_export_formats.h).
#include "cli/data/cli_export_formats.h"

#include "cli/cli_options.h"
#include "core/text/ascii_text.h"
#include "core/text/file_extension.h"
#include "core/text/text_utf.h"
#include "scripting/plugins/plugin_registry.h"
#include "tabular/export/export_job.h"
#include "tabular/tabular_slots.h"

// Maps a key, or failing that an output name, to an export format, and words the error for an
// unknown key. CliExportFormatFor uses CliExportFormatOfKey for a given key and consults the
// output only when there is none. Plugin exporters are looked up through a slot that may be unset,
// in which case only the built-in formats exist.
int64_t CliExportFormatOfKey(std::string_view key, bool withSqlInsertKey) {
  const std::string k = AsciiLowerBytes(key);
  if (k.empty()) return 0;
  if (k == "csv") return kExportCsv;
  if (k == "tsv" || k == "tab") return kExportTsv;
  if (k == "jsonl" || k == "ndjson") return kExportJsonLines;
  if (k == "md" || k == "markdown") return kExportMarkdown;
  if (k == "sql" || k == "sqlinsert" || (withSqlInsertKey && k == "sql_insert")) return kExportSqlInsert;
  if (k == "parquet") return kExportParquet;
  if (k == "xlsx" || k == "excel") return kExportXlsx;
  // Plugins come last, so a plugin exporter named "csv" cannot be reached by key.
  if (G_PluginRegistryFindExporterSlot && G_PluginRegistryFindExporterSlot(Utf8ToUtf16(k))) return kExportPlugin;
  return 0;
}

int64_t CliExportFormatFor(std::string_view key, const std::string& output, bool toStdout, std::u16string* exporter) {
  exporter->clear();
  if (!key.empty()) {
    const int64_t format = CliExportFormatOfKey(key);
    if (format == kExportPlugin) *exporter = Utf8ToUtf16(AsciiLowerBytes(key));
    return format;
  }
  if (toStdout) return kExportCsv;
  const std::string ext = Document_Core::LowerExtension(output);
  // Here the plugin is asked first, the reverse of the key lookup: a plugin that claims an
  // extension takes it from the built-in format.
  if (!ext.empty() && G_PluginRegistryFindExporterSlot && G_PluginRegistryFindExporterSlot(Utf8ToUtf16(ext))) {
    *exporter = Utf8ToUtf16(ext);
    return kExportPlugin;
  }
  return ExportFormatFromName(output);
}

std::string CliUnknownFormatSentence(std::string_view key, bool withSqlInsertKey) {
  std::string sentence = "Unknown output format '" + std::string(key) +
                         "'. The formats are csv, tsv (tab), jsonl (ndjson), md (markdown), sql (sqlinsert" +
                         (withSqlInsertKey ? ", sql_insert" : "") + "), parquet and xlsx (excel)";
  std::string plugins;
  PluginExporterInfo info;
  // The index runs from 0 until the registry has no exporter to give, so no count is needed.
  for (int64_t i = 0; PluginRegistry_GetExporter(i, &info); ++i)
    plugins += (plugins.empty() ? "" : ", ") + Utf16ToUtf8(info.exporterId);
  if (!plugins.empty()) sentence += "; the plugins add " + plugins;
  return sentence + ".";
}
