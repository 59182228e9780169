// Record import: the rows of a delimited text file (or a JSON array of objects) written into one
// table, by adding every row, updating rows whose match key exists, or updating-or-inserting.
//
// The pre-flight checks the parameters, refuses hostile text (see import_source.h) and, in the
// keyed modes, finds keys repeated in the file and keys matching more than one existing row; it
// writes nothing. The execution validates and binds every value (import_values.h) and writes all
// rows inside one BEGIN IMMEDIATE transaction: any failure, a cancel or a failed COMMIT rolls it
// back, so a table holds the whole import or none of it. Adding binds up to 64 rows to one
// INSERT (a refused row is still named: that statement's rows are then written one by one, the
// failed statement having taken back its own). Adding reads the file once: the pass
// that writes does the pre-flight's refusals (a failure still reads on, so a refusal further on
// is reported as the pre-flight would; a cancel does not); the keyed modes read it twice.
// Messages count the header as row 1; blank lines are not counted.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace Dbb {

inline constexpr int kImportAdd = 0;
inline constexpr int kImportUpdate = 1;
inline constexpr int kImportUpsert = 2;

struct ImportFieldMapping {
  std::u16string src_col;  // source header; "" = not imported
  int64_t src_idx = -1;    // header position; -1 = not resolved yet
  std::u16string column_name;
  std::u16string field_id;
  std::u16string widget_type = u"text";
  std::u16string declared_type;
  int64_t is_key = 0;
  std::u16string validation_kind;
  std::u16string validation_params;
  std::u16string validation_message;
  int64_t not_null = 0;
};

struct ImportResult {
  int64_t success = 0;
  int64_t total_rows = 0;
  int64_t added = 0;
  int64_t updated = 0;
  int64_t skipped = 0;
  int64_t failed = 0;
  std::u16string error;
  std::vector<std::u16string> errors;
};

// The header names of the file (first non-empty record); 0 when there are none.
int64_t DBB_ReadCsvHeaders(const std::u16string& path, std::vector<std::u16string>* headers,
                           const std::u16string& delimiter);

bool DBB_ImportPreflight(sqlite3* db, const std::u16string& table, const std::u16string& path, int mode,
                         std::vector<ImportFieldMapping>* mappings, const std::vector<std::u16string>& matchKeys,
                         ImportResult* result, const std::u16string& delimiter);

// A running import's cancel flag and progress, shared with the thread that watches it.
struct ImportProgress {
  std::atomic<int64_t> cancel{0};    // non-zero: stop; set from any thread
  std::atomic<int64_t> rowsDone{0};  // data rows the execution has written or skipped so far
};

// progress (optional): its cancel flag is read before the transaction and before data rows 1000,
// 2000, ...; rowsDone follows the rows. decimalSeparator "" is the user's. True when the import
// committed.
bool DBB_ExecuteImport(sqlite3* db, const std::u16string& table, const std::u16string& path, int mode,
                       std::vector<ImportFieldMapping>* mappings, const std::vector<std::u16string>& matchKeys,
                       ImportProgress* progress, ImportResult* result, const std::u16string& delimiter,
                       const std::u16string& decimalSeparator);

// What the first rows of the file give each mapped column: (column name, source value) pairs,
// one list per data row, at most maxRows rows. False with the reader's refusal (or "Cannot open
// the file.") in *error.
using ImportPreviewRow = std::vector<std::pair<std::u16string, std::u16string>>;
bool DBB_ImportPreviewRows(const std::u16string& path, const std::u16string& delimiter,
                           std::vector<ImportFieldMapping> mappings, int64_t maxRows,
                           std::vector<ImportPreviewRow>* rows, std::u16string* error);

}  // namespace Dbb
