// The direct-read test of the SQL runner; see sql_direct_read.h.
#include "sql/run/sql_direct_read.h"

#include <sys/stat.h>

#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/ascii_text.h"
#include "search/state/line_filter_state.h"

namespace {

constexpr int64_t kUtf8Encoding = 1;

}  // namespace

int IsParquetSession(EditorSession* s) {
  if (!s) return 0;
  if (TableModeOf(s).ParquetGridMode) return 1;
  const std::string& path = s->path;
  return path.size() >= 8 && AsciiStartsWithIgnoreCase(std::string_view(path).substr(path.size() - 8), ".parquet") ? 1 : 0;
}

int IsNdjsonSession(EditorSession* s) {
  if (!s) return 0;
  if (TableModeOf(s).NdjsonGridMode) return 1;
  // The extensions the loader opens as an NDJSON grid.
  const std::string ext = Document_Core::LowerExtension(s->path);
  return ext == "ndjson" || ext == "jsonl" ? 1 : 0;
}

SqlSourceKind SessionSourceKind(EditorSession* s) {
  if (IsParquetSession(s)) return SqlSourceKind::Parquet;
  return IsNdjsonSession(s) ? SqlSourceKind::Ndjson : SqlSourceKind::Csv;
}

int SessionFileHoldsItsText(EditorSession* s) {
  if (!s || s->path.empty()) return 0;
  if (!IsParquetSession(s)) {
    if (s->text.modified || s->stamp.modified) return 0;
    // An unmodified CP1252 or UTF-16 tab would reach the engine as bytes it misreads, and so
    // would a UTF-8 file's mark (the first column's name, or a quote taken for a character).
    if (s->encoding.decodedEncoding != kUtf8Encoding || s->encoding.hadByteOrderMark) return 0;
  }
  struct stat st {};
  return ::stat(s->path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 ? 1 : 0;
}

int CanQuerySessionFileDirectly(EditorSession* s) {
  if (!SessionFileHoldsItsText(s)) return 0;
  const TableState& t = TableModeOf(s);
  const bool lineFilter = !LineFilterOf(s).filterText.empty() || LineFilterOf(s).filterState[0];
  if (lineFilter || t.CsvFilterActive || t.CsvSortActive || t.CsvRowMapActive) return 0;
  return 1;
}
