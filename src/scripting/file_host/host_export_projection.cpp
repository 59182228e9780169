// app.exportProjection: the script's tab exported through the export job, run to its end on the
// calling thread (see file_host.h).
//
// The rows are those the tab's grid shows, in its sort and filter order, with its visible columns
// in display order: the row snapshot that Export Filtered Rows takes, through its slot.
#include <cctype>

#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "logs/index/log_level_index.h"
#include "scripting/editor_host/host_answer.h"
#include "scripting/file_host/file_host.h"
#include "scripting/file_host/host_options.h"
#include "tabular/export/export_job.h"
#include "tabular/tabular_slots.h"

using HostOptions::Json;

namespace {

const char* Early(const char* error) {
  return EditorHost::AnswerUtf8(HostOptions::Compact(Json{{"success", false}, {"error", error}}));
}

// The format a script names (any case); 0 when no name of the table matches.
int64_t FormatOfScriptName(std::string name) {
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  static const struct {
    const char* name;
    int64_t format;
  } kNames[] = {{"csv", kExportCsv},           {"tsv", kExportTsv},          {"tab", kExportTsv},
                {"jsonl", kExportJsonLines},   {"ndjson", kExportJsonLines}, {"md", kExportMarkdown},
                {"markdown", kExportMarkdown}, {"sql", kExportSqlInsert},    {"sqlinsert", kExportSqlInsert},
                {"sql_insert", kExportSqlInsert}, {"parquet", kExportParquet}, {"xlsx", kExportXlsx},
                {"excel", kExportXlsx}};
  for (const auto& entry : kNames)
    if (name == entry.name) return entry.format;
  return 0;
}

std::string ExtensionOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return path.substr(dot + 1);
}

bool PluginExporterFor(const std::string& name) {
  return !name.empty() && G_PluginRegistryFindExporterSlot && G_PluginRegistryFindExporterSlot(Utf8ToUtf16(name));
}

// A rules string as given; an object as "name:rule" pairs of its string members, in order.
std::string SanitizeRulesOf(const Json* value) {
  if (!value) return std::string();
  if (value->is_string()) return value->get<std::string>();
  std::string rules;
  if (!value->is_object()) return rules;
  for (auto it = value->begin(); it != value->end(); ++it) {
    if (!it.value().is_string()) continue;
    if (!rules.empty()) rules += ',';
    rules += it.key() + ":" + it.value().get<std::string>();
  }
  return rules;
}

}  // namespace

const char* HostExportProjection(void* host, const char* optionsJson) {
  EditorSession* s = EditorHost::SessionOf(host);
  if (!s) return Early("No active session");
  if (!optionsJson) return Early("No options");
  const HostOptions::Options options = HostOptions::Parse(optionsJson);
  if (!options.parsed) return Early("Invalid JSON options");
  if (!options.root.is_object()) return Early("Options must be an object");
  const std::string targetPath = HostOptions::Text(options.First({"targetPath"}));
  if (targetPath.empty()) return Early("targetPath is required");

  // The format a name gives, else a plugin exporter of that name, else CSV; without a name the
  // target's extension decides the same way.
  const std::string name = HostOptions::Text(options.First({"format"}));
  int64_t format = 0;
  std::u16string exporterName;
  if (!name.empty()) {
    format = FormatOfScriptName(name);
    if (format == 0 && PluginExporterFor(name)) format = kExportPlugin, exporterName = Utf8ToUtf16(name);
    if (format == 0) format = kExportCsv;
  } else {
    const std::string extension = ExtensionOf(targetPath);
    if (PluginExporterFor(extension)) format = kExportPlugin, exporterName = Utf8ToUtf16(extension);
    else if (!extension.empty()) format = ExportFormatFromName(targetPath);
  }

  ExportJob job;
  if (!G_SnapshotCsvExportRowsSlot || G_SnapshotCsvExportRowsSlot(s, &job) != 1)
    return Early("Out of memory for row projection");
  job.session = s;
  job.quietProgress = 1;
  job.generation = SessionContentGeneration(s);
  job.targetPath = targetPath;
  job.delimiter = Utf8ToUtf16(HostOptions::Text(options.First({"delimiter"}), ","));
  job.encoding = s->encoding.saveEncoding;
  job.format = format;
  job.exporterName = exporterName;
  job.tableName = Utf8ToUtf16(HostOptions::Text(options.First({"tableName"})));
  job.typeInference = HostOptions::BooleanOrNumber(options.First({"inferTypes"})) == 1 ? 1 : 0;
  job.salt = Utf8ToUtf16(HostOptions::Text(options.First({"salt"})));
  job.sanitizeRules = Utf8ToUtf16(SanitizeRulesOf(options.First({"sanitize"})));

  const bool success = ExportDataset(&job) == 1;
  Json answer{{"success", success},
              {"rowsWritten", job.rowsWritten.load()},
              {"targetPath", targetPath},
              {"format", Utf16ToUtf8(ExportFormatLabel(format > 0 ? format : kExportCsv))}};
  if (!success && !job.errorText.empty()) answer["error"] = Utf16ToUtf8(job.errorText);
  job.salt.clear();
  return EditorHost::AnswerUtf8(HostOptions::Compact(answer));
}
