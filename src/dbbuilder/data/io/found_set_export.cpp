// Found-set export to CSV and JSON through a checked replacement of the target.
#include "dbbuilder/data/io/found_set_export.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <random>

#include "core/document/io/disk_space.h"
#include "core/text/number_text.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/maint/maintenance.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "platform/os/files/file_replace.h"
#include "tabular/fields/csv_fields.h"

namespace Dbb {

namespace {

// Walks the rows of a table source and streams them as text into a replacement of the target. Both
// public export functions run Export, which goes through the precheck, the column list,
// BeginReplacement, one pass over the rows and the commit; a failed write ends in AbortReplacement
// instead. CellValue supplies the text of a cell and JsonValue gives it a JSON type. Failures go
// through DBB_Export_SetLastError into one static text, which a later export overwrites.
std::u16string& LastError() {
  static std::u16string text;
  return text;
}

// The largest pick, 2147483647, prints as 7FFFFFFF, so eight digits and the terminator fit in buf.
std::string RandomHex() {
  static std::mt19937 engine{std::random_device{}()};
  std::uniform_int_distribution<uint32_t> pick(0, 2147483647u);
  char buf[16];
  snprintf(buf, sizeof buf, "%X", pick(engine));
  return buf;
}

// A stored real shows as six fixed decimals; the export reads it back at full precision.
bool LooksLikeSixDecimals(const std::u16string& text) {
  // The point plus six characters make 7: in 3.141593 the size is 8 and the point is at 1. The six
  // are not checked to be digits, so v.abcdef passes too; CellValue settles that by the stored
  // type.
  const size_t dot = text.find(u'.');
  return dot != std::u16string::npos && text.size() - dot == 7;
}

std::u16string CellValue(DbbTableSource* ts, int64_t row, const ExportColumn& c) {
  std::u16string value = DbbTableSource_CellValue(ts, row, c.column_index);
  if (!LooksLikeSixDecimals(value)) return value;
  const int64_t rowid = DbbTableSource_RowIdAt(ts, row);
  // A staged edit is not in the stored cell yet, so reading the cell back would export the old
  // value.
  if (ts->StagedValues.count({rowid, c.column_index})) return value;
  DbbStoredValue stored;
  // A negative rowid, a failed read or another stored type keeps the shown text, so a text cell
  // holding 1.500000 stays as it is.
  if (rowid >= 0 && DbbTableSource_ReadStoredValue(ts, rowid, c.column_index, &stored) && stored.type == 2)
    return FormatDoubleU16(stored.realValue);
  return value;
}

// The declared type decides, and its whole name must match: INTEGER gives a number, while
// DECIMAL(10,2) falls through to a string. An empty value is null whatever the type.
nlohmann::ordered_json JsonValue(const std::u16string& value, const std::u16string& type) {
  if (value.empty()) return nullptr;
  if (type == u"INTEGER" || type == u"INT") return LeadingInt(value);
  if (type == u"REAL" || type == u"FLOAT" || type == u"DOUBLE" || type == u"NUMERIC") {
    const double d = LeadingDouble(value);
    // JSON has no infinity or NaN, so such a number becomes null.
    if (!std::isfinite(d)) return nullptr;
    return d;
  }
  return Utf16ToUtf8(value);
}

// Buffers the file and writes it through the replacement; the first failure is kept.
struct ExportWriter {
  Platform_Files::PendingReplacement pending;
  std::string buffer;
  std::string failure;
  void Put(const std::string& bytes) {
    buffer += bytes;
    if (buffer.size() >= (1u << 16)) Flush();
  }
  void Flush() {
    // After a failure nothing more is written, yet the buffer is still emptied so that it cannot
    // grow; the row loop in Export sees the failure and stops.
    if (failure.empty() && !buffer.empty()) {
      auto r = Platform_Files::WriteReplacement(pending, buffer.data(), int64_t(buffer.size()));
      if (!r.ok) failure = r.message;
    }
    buffer.clear();
  }
};

bool Export(DbbTableSource* ts, const std::u16string& target, std::u16string* errorOut, bool json) {
  DBB_Export_SetLastError(u"", errorOut);
  // The checks come before BeginReplacement, so a refusal leaves no temporary file to remove.
  if (!DBB_ExportPrecheck(ts, target, errorOut)) return false;
  std::vector<ExportColumn> columns;
  if (DBB_CollectExportColumns(ts, &columns) == 0) {
    DBB_Export_SetLastError(u"No visible columns to export", errorOut);
    return false;
  }
  ExportWriter w;
  const std::string suffix = ".tmp_export_" + RandomHex() + ".tmp";
  auto begun = Platform_Files::BeginReplacement(Utf16ToUtf8(target), w.pending, 0644, suffix);
  if (!begun.ok) {
    DBB_Export_SetLastError(u"Failed to create temporary export file: " + target + Utf8ToUtf16(suffix), errorOut);
    return false;
  }
  const int64_t rows = DbbTableSource_RowCount(ts);
  if (json) {
    w.Put("[\r\n");
  } else {
    std::u16string line;
    for (size_t i = 0; i < columns.size(); ++i) line += (i ? u"," : u"") + CsvQuoteField(columns[i].header, u",");
    w.Put("\xEF\xBB\xBF" + Utf16ToUtf8(line) + "\r\n");
  }
  for (int64_t row = 0; row < rows && w.failure.empty(); ++row) {
    if (json) {
      nlohmann::ordered_json object = nlohmann::ordered_json::object();
      for (const ExportColumn& c : columns) object[Utf16ToUtf8(c.header)] = JsonValue(CellValue(ts, row, c), c.type_upper);
      // The comma depends on the row count read before the loop: with 3 rows, rows 0 and 1 get one
      // and row 2 does not. The replace handler puts U+FFFD for invalid UTF-8, where dump would
      // otherwise throw.
      w.Put("  " + object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
            (row + 1 < rows ? ",\r\n" : "\r\n"));
    } else {
      std::u16string line;
      for (size_t i = 0; i < columns.size(); ++i)
        line += (i ? u"," : u"") + CsvQuoteField(CellValue(ts, row, columns[i]), u",");
      w.Put(Utf16ToUtf8(line) + "\r\n");
    }
  }
  if (json) w.Put("]\r\n");
  // Up to 65535 bytes can still be in the buffer, so this flush must come before the last look at
  // failure.
  w.Flush();
  if (!w.failure.empty()) {
    Platform_Files::AbortReplacement(w.pending);
    DBB_Export_SetLastError(u"Failed to write export file: " + Utf8ToUtf16(w.failure), errorOut);
    return false;
  }
  auto committed = Platform_Files::CommitReplacement(w.pending);
  if (!committed.ok) {
    DBB_Export_SetLastError(u"Failed to write export file: " + Utf8ToUtf16(committed.message), errorOut);
    return false;
  }
  return true;
}

}  // namespace

bool DBB_ExportFoundSetCsv(DbbTableSource* source, const std::u16string& target, std::u16string* errorOut) {
  return Export(source, target, errorOut, false);
}

bool DBB_ExportFoundSetJson(DbbTableSource* source, const std::u16string& target, std::u16string* errorOut) {
  return Export(source, target, errorOut, true);
}

std::u16string DBB_Export_GetLastError() { return LastError(); }

void DBB_Export_SetLastError(const std::u16string& text, std::u16string* errorOut) {
  LastError() = text;
  if (errorOut) *errorOut = text;
}

bool DBB_ExportPrecheck(DbbTableSource* source, const std::u16string& target, std::u16string* errorOut) {
  if (!source) {
    DBB_Export_SetLastError(u"DataSource handle is null", errorOut);
    return false;
  }
  if (target.empty()) {
    DBB_Export_SetLastError(u"Export target path is empty", errorOut);
    return false;
  }
  sqlite3* db = DbbTableSource_Database(source);
  // A database without a file, such as one in memory, has an empty name and skips the target
  // check.
  const std::u16string dbFile = db ? DbFileName(db, u"main") : std::u16string();
  if (!dbFile.empty() && !DBB_Maintenance_CheckTarget(dbFile, target)) {
    DBB_Export_SetLastError(DBB_Maintenance_GetLastError(), errorOut);
    return false;
  }
  const std::string path = Utf16ToUtf8(target);
  const size_t slash = path.find_last_of('/');
  // For /tmp/a.csv the folder is /tmp/ with its slash; a bare a.csv means the current folder.
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  // A fixed floor, not an estimate of the export's size; running out of space later shows up as a
  // failed write.
  if (!Document_Core::CheckDiskSpace(folder, 65536)) {
    DBB_Export_SetLastError(u"Insufficient disk space in: " + Utf8ToUtf16(folder), errorOut);
    return false;
  }
  return true;
}

int64_t DBB_CollectExportColumns(DbbTableSource* source, std::vector<ExportColumn>* columns) {
  if (!columns) return 0;
  columns->clear();
  if (!source) return 0;
  const int64_t count = source->DbbTableSource_ColumnCount();
  for (int64_t position = 0; position < count; ++position) {
    // Positions follow the display order, while column_index keeps the source's own index, which
    // CellValue needs to read the cell.
    const int64_t index = source->DbbTableSource_ColumnAtDisplay(position);
    DbbColumn column;
    if (!source->DbbTableSource_GetColumn(index, &column) || column.Hidden == 1) continue;
    ExportColumn c;
    c.column_index = index;
    c.Name = column.Name;
    c.Label = column.Label;
    c.header = column.Label.empty() ? column.Name : column.Label;
    c.type_upper = Utf16ToUpper(TrimSpaces(column.DeclType));
    columns->push_back(std::move(c));
  }
  return int64_t(columns->size());
}

}  // namespace Dbb
