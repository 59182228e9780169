// The CSV sidecar; see csv_sidecar.h.
#include "tabular/editor/sidecar/csv_sidecar.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/file_replace.h"
#include "platform/os/files/regular_open.h"
#include "tabular/grid/csv_column_layout.h"
#include "view/grid/grid_columns.h"

namespace {

using Json = nlohmann::ordered_json;

// The sidecar's bytes; false when it is missing, not a regular file, too big or unreadable.
bool ReadSidecar(const std::string& path, std::string& bytes) {
  const int fd = Platform_Files::OpenRegularForRead(path);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && st.st_size <= kCsvSidecarMaxBytes;
  if (ok) {
    bytes.resize(size_t(st.st_size));
    ok = Platform_Files::ReadAllBytes(fd, bytes.data(), bytes.size());
  }
  close(fd);
  return ok;
}

// A decimal column name ("0", "17"), else -1.
int64_t ColumnName(const std::string& name) {
  if (name.empty() || name.size() > 9) return -1;
  int64_t v = 0;
  for (const char c : name) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

bool IsPermutation(const Json& order, int64_t n, std::vector<int64_t>& out) {
  if (!order.is_array() || int64_t(order.size()) != n) return false;
  std::vector<char> seen(size_t(n), 0);
  out.clear();
  for (const Json& v : order) {
    if (!v.is_number_integer()) return false;
    const int64_t c = v.get<int64_t>();
    if (c < 0 || c >= n || seen[size_t(c)]) return false;
    seen[size_t(c)] = 1;
    out.push_back(c);
  }
  return true;
}

}  // namespace

std::string CsvSidecarPath(EditorSession* s) {
  if (!s || s->path.empty()) return {};
  return s->path + ".qvmeta";
}

void WriteCsvSidecar(EditorSession* s) {
  const std::string path = CsvSidecarPath(s);
  if (path.empty()) return;
  const TableState& t = TableModeOf(s);
  // A tab that never had a table layout (every tab is closed through here) has nothing to say:
  // it neither writes a sidecar nor deletes the one a table view of the file left.
  if (t.CsvColumnOrder.empty()) return;
  const int64_t n = GetCsvColumnCountAtLeastOne(s);
  bool identity = int64_t(t.CsvColumnOrder.size()) == n;
  for (int64_t i = 0; identity && i < n; ++i) identity = t.CsvColumnOrder[size_t(i)] == i;
  Json widths = Json::object();
  for (const auto& [column, width] : t.CsvColumnWidths)
    if (width >= kMinimumColumnWidth && width != kDefaultColumnWidth) widths[std::to_string(column)] = width;
  // While an in-place query shows only the columns it chose, the user's own hidden set is the one
  // it put aside.
  const std::map<int64_t, int64_t>& hiddenColumns = t.CsvRowMapColumns.empty() ? t.CsvHiddenColumns : t.CsvRowMapSavedHidden;
  const bool hidden = !hiddenColumns.empty();
  if (identity && widths.empty() && !hidden) {
    unlink(path.c_str());
    return;
  }
  Json record = Json::object();
  record["version"] = kCsvSidecarVersion;
  record["column_widths"] = widths;
  if (!identity) {
    Json order = Json::array();
    // A shorter order than the header is written as it is; the loader ignores it.
    for (const int64_t c : t.CsvColumnOrder) order.push_back(c);
    record["column_order"] = order;
  }
  if (hidden) {
    Json columns = Json::array();
    for (const auto& [column, flag] : hiddenColumns)
      if (column >= 0 && column < n) columns.push_back(column);
    record["hidden_columns"] = columns;
  }
  Platform_Files::ReplaceFileContents(path, record.dump());
}

void LoadCsvSidecar(EditorSession* s) {
  if (!s) return;
  const std::string path = CsvSidecarPath(s);
  std::string bytes;
  Json record;
  if (!path.empty() && ReadSidecar(path, bytes)) record = Json::parse(bytes, nullptr, false);
  if (path.empty() || !record.is_object()) {
    ResetCsvColumnLayout(s);
    return;
  }
  TableState& t = TableModeOf(s);
  t.CsvColumnWidths.clear();
  const Json* widths = record.contains("column_widths") ? &record["column_widths"] : nullptr;
  if (widths && widths->is_object()) {
    for (const auto& [name, value] : widths->items()) {
      const int64_t column = ColumnName(name);
      if (column < 0 || !value.is_number_integer()) continue;
      const int64_t width = value.get<int64_t>();
      if (width >= kMinimumColumnWidth && width <= kCsvSidecarMaxWidth) t.CsvColumnWidths[column] = width;
    }
  }
  const int64_t n = GetCsvColumnCountAtLeastOne(s);
  t.CsvGridColumnCount = n;
  t.CsvColumnOrder.resize(size_t(n));
  for (int64_t i = 0; i < n; ++i) t.CsvColumnOrder[size_t(i)] = i;
  const Json* version = record.contains("version") ? &record["version"] : nullptr;
  std::vector<int64_t> order;
  if (version && version->is_number_integer() && version->get<int64_t>() >= 2 && record.contains("column_order") &&
      IsPermutation(record["column_order"], n, order))
    t.CsvColumnOrder = order;
  t.CsvHiddenColumns.clear();
  if (record.contains("hidden_columns") && record["hidden_columns"].is_array()) {
    for (const Json& v : record["hidden_columns"]) {
      if (!v.is_number_integer()) continue;
      const int64_t c = v.get<int64_t>();
      if (c >= 0 && c < n) t.CsvHiddenColumns[c] = 1;
    }
  }
  RebuildCsvVisibleColumns(s);
}
