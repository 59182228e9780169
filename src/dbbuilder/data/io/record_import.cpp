// Record import: pre-flight over the whole file, then every row written in one transaction.
#include "dbbuilder/data/io/record_import.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "core/text/number_text.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/user_locale.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/io/import_source.h"
#include "dbbuilder/data/io/import_values.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

bool Keyed(int mode) { return mode == kImportUpdate || mode == kImportUpsert; }

bool SameName(std::u16string_view a, std::u16string_view b) { return Utf16ToLower(a) == Utf16ToLower(b); }

std::u16string RowText(int64_t dataRow) { return FormatIntU16(dataRow + 1); }

void Fail(ImportResult* r, std::u16string text) {
  r->failed = 1;
  r->error = std::move(text);
}

bool FileHasBytes(const std::u16string& path) {
  struct stat st {};
  return !path.empty() && stat(Utf16ToUtf8(path).c_str(), &st) == 0 && st.st_size > 0;
}

// Mappings without a position take the first header equal to their source name, trimmed and
// without regard to case.
void ResolvePositions(const std::vector<std::u16string>& header, std::vector<ImportFieldMapping>* mappings) {
  for (ImportFieldMapping& m : *mappings) {
    if (m.src_idx >= 0 || m.src_col.empty()) continue;
    const std::u16string want = Utf16ToLower(TrimSpaces(m.src_col));
    for (size_t i = 0; i < header.size(); ++i)
      if (Utf16ToLower(TrimSpaces(header[i])) == want) {
        m.src_idx = int64_t(i);
        break;
      }
  }
}

std::u16string FieldOf(const std::vector<std::u16string>& fields, int64_t index) {
  return index >= 0 && size_t(index) < fields.size() ? fields[size_t(index)] : std::u16string();
}

// The names joined by sep, each written as `each` with "@" standing for the quoted name.
std::u16string Joined(const std::vector<std::u16string>& names, std::u16string_view each, std::u16string_view sep) {
  std::u16string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += sep;
    for (char16_t c : each) {
      if (c == u'@') out += QuoteSqlIdent(names[i]);
      else out += c;
    }
  }
  return out;
}

struct KeyColumn {
  std::u16string name;
  int64_t src_idx;
};

// Adding binds this many rows to one statement at most: a statement's own start and end cost
// more than a row's values.
constexpr int kImportBatchRows = 64;

}  // namespace

int64_t DBB_ReadCsvHeaders(const std::u16string& path, std::vector<std::u16string>* headers,
                           const std::u16string& delimiter) {
  if (!headers) return 0;
  headers->clear();
  if (!FileHasBytes(path)) return 0;
  const auto source = OpenImportSource(Utf16ToUtf8(path), delimiter);
  if (source) *headers = source->Header();
  return int64_t(headers->size());
}

namespace {

// The pre-flight's checks that read no data row: the source with its header read, or null with
// the failure in *r.
std::unique_ptr<ImportSource> OpenChecked(sqlite3* db, const std::u16string& table, const std::u16string& path,
                                          int mode, std::vector<ImportFieldMapping>* mappings,
                                          const std::vector<std::u16string>& matchKeys, ImportResult* result,
                                          const std::u16string& delimiter) {
  ImportResult& r = *result;
  r.success = 0;
  r.failed = 0;
  r.error.clear();
  r.errors.clear();
  if (!db || table.empty() || !mappings || !FileHasBytes(path)) {
    Fail(&r, u"Invalid parameters or input file not found");
    return nullptr;
  }
  if (Keyed(mode) && matchKeys.empty()) {
    Fail(&r, u"Update and upsert modes require at least one match key field to be specified");
    return nullptr;
  }
  auto source = OpenImportSource(Utf16ToUtf8(path), delimiter);
  if (!source) {
    Fail(&r, u"Cannot open source file for reading");
    return nullptr;
  }
  source->Header();
  if (!source->Error().empty()) {
    Fail(&r, source->Error());
    return nullptr;
  }
  return source;
}

}  // namespace

bool DBB_ImportPreflight(sqlite3* db, const std::u16string& table, const std::u16string& path, int mode,
                         std::vector<ImportFieldMapping>* mappings, const std::vector<std::u16string>& matchKeys,
                         ImportResult* result, const std::u16string& delimiter) {
  if (!result) return false;
  ImportResult& r = *result;
  const auto source = OpenChecked(db, table, path, mode, mappings, matchKeys, &r, delimiter);
  if (!source) return false;
  const bool keyed = Keyed(mode);
  const std::vector<std::u16string>& header = source->Header();
  std::vector<KeyColumn> keys;
  std::unique_ptr<DbStatement> count;
  if (keyed) {
    ResolvePositions(header, mappings);
    for (const std::u16string& key : matchKeys) {
      const ImportFieldMapping* found = nullptr;
      for (const ImportFieldMapping& m : *mappings)
        if (SameName(m.column_name, key)) {
          found = &m;
          break;
        }
      if (!found || found->src_idx < 0) {
        Fail(&r, u"Match key field '" + key + u"' is not mapped to any column in the source file");
        return false;
      }
      keys.push_back({found->column_name, found->src_idx});
    }
    std::vector<std::u16string> names;
    for (const KeyColumn& k : keys) names.push_back(k.name);
    const std::u16string sql =
        u"SELECT COUNT(*) FROM " + QuoteSqlIdent(table) + u" WHERE " + Joined(names, u"@ = ?", u" AND ") + u";";
    count = std::make_unique<DbStatement>(db, sql);
    if (!count->ok()) {
      Fail(&r, u"Failed to prepare key match query: " + count->error());
      return false;
    }
  }
  std::unordered_map<std::u16string, int64_t> seen;
  std::vector<std::u16string> fields;
  bool bad = false;
  int64_t rows = 0;
  for (int got; (got = source->NextRow(&fields)) != 0;) {
    if (got < 0) {
      Fail(&r, source->Error());
      r.total_rows = rows;
      return false;
    }
    const int64_t row = ++rows;
    if (!keyed) continue;
    std::u16string keyText;
    bool emptyPart = false;
    std::vector<std::u16string> values;
    for (size_t i = 0; i < keys.size(); ++i) {
      values.emplace_back(TrimSpaces(FieldOf(fields, keys[i].src_idx)));
      emptyPart = emptyPart || values.back().empty();
      if (i) keyText += u'\u001E';
      keyText += values.back();
    }
    if (emptyPart) continue;
    const auto [at, fresh] = seen.emplace(keyText, row);
    if (!fresh) {
      r.errors.push_back(u"Duplicate key '" + keyText + u"' in import file at row " + RowText(row) +
                         u" (first seen at row " + RowText(at->second) + u").");
      bad = true;
    }
    DbReset(count->get());
    for (size_t i = 0; i < values.size(); ++i) DbBindText(count->get(), int(i + 1), values[i]);
    if (DbStep(count->get()) == kDbRow) {
      const int64_t n = DbColumnInt(count->get(), 0);
      if (n > 1) {
        r.errors.push_back(u"Key '" + keyText + u"' matches " + FormatIntU16(n) +
                           u" existing rows in target table (must match at most 1).");
        bad = true;
      }
    }
  }
  r.total_rows = rows;
  if (bad) {
    Fail(&r, u"Pre-flight validation failed: duplicate keys in source file or multiple matching target rows.");
    return false;
  }
  return true;
}

// Adding needs no pre-flight over the rows: the one pass that writes them meets a refusal of the
// reader where the pre-flight would, and the transaction takes back what was written. The keyed
// modes check every key against the table before the first write.
bool DBB_ExecuteImport(sqlite3* db, const std::u16string& table, const std::u16string& path, int mode,
                       std::vector<ImportFieldMapping>* mappings, const std::vector<std::u16string>& matchKeys,
                       ImportProgress* progress, ImportResult* result, const std::u16string& delimiter,
                       const std::u16string& decimalSeparator) {
  ImportResult local;
  ImportResult& r = result ? *result : local;
  r = ImportResult();
  const bool keyed = Keyed(mode);
  std::unique_ptr<ImportSource> source;
  if (keyed) {
    if (!DBB_ImportPreflight(db, table, path, mode, mappings, matchKeys, &r, delimiter)) return false;
  } else {
    source = OpenChecked(db, table, path, mode, mappings, matchKeys, &r, delimiter);
    if (!source) return false;
  }
  auto cancelled = [progress] { return progress && progress->cancel.load(std::memory_order_relaxed) != 0; };
  if (progress) progress->rowsDone.store(0, std::memory_order_relaxed);
  if (cancelled()) {
    Fail(&r, u"Import cancelled before execution");
    return false;
  }
  if (keyed) source = OpenImportSource(Utf16ToUtf8(path), delimiter);
  if (source) ResolvePositions(source->Header(), mappings);

  std::vector<ImportColumn> columns;
  for (const ImportFieldMapping& m : *mappings) {
    if (m.src_idx < 0) continue;
    ImportColumn c;
    c.column_name = m.column_name;
    c.src_idx = m.src_idx;
    c.widget_type = m.widget_type;
    c.declared_type = m.declared_type;
    c.not_null = m.not_null;
    c.validation_kind = m.validation_kind;
    c.validation_params = m.validation_params;
    c.validation_message = m.validation_message;
    for (const std::u16string& key : matchKeys) c.is_key = c.is_key || SameName(key, m.column_name);
    columns.push_back(std::move(c));
  }
  if (columns.empty()) {
    Fail(&r, u"No columns mapped for import");
    return false;
  }
  std::vector<std::u16string> all, keyNames, others;
  std::vector<const ImportColumn*> keyCols, otherCols;
  for (const ImportColumn& c : columns) {
    all.push_back(c.column_name);
    (c.is_key ? keyNames : others).push_back(c.column_name);
    (c.is_key ? keyCols : otherCols).push_back(&c);
  }
  const std::u16string quotedTable = QuoteSqlIdent(table);
  const std::u16string condition = Joined(keyNames, u"@ = ?", u" AND ");
  const std::u16string insert = u"INSERT INTO " + quotedTable + u" (" + Joined(all, u"@", u", ") + u") VALUES (" +
                                Joined(all, u"?", u", ") + u")";
  std::u16string sql;
  if (mode == kImportUpsert) {
    sql = insert + u" ON CONFLICT (" + Joined(keyNames, u"@", u", ") + u") " +
          (others.empty() ? u"DO NOTHING;" : u"DO UPDATE SET " + Joined(others, u"@ = excluded.@", u", ") + u";");
  } else if (mode == kImportUpdate) {
    if (others.empty()) {
      Fail(&r, u"Update mode requires at least one non-key column to be mapped for updating");
      return false;
    }
    sql = u"UPDATE " + quotedTable + u" SET " + Joined(others, u"@ = ?", u", ") + u" WHERE " + condition + u";";
  } else {
    sql = insert + u";";
  }
  DbStatement exists(db, keyed ? u"SELECT 1 FROM " + quotedTable + u" WHERE " + condition + u" LIMIT 1;" : u"SELECT 1;");
  if (!exists.ok()) {
    Fail(&r, u"Failed to prepare key existence check: " + exists.error());
    return false;
  }
  DbStatement write(db, sql);
  if (!write.ok()) {
    Fail(&r, u"Failed to prepare import statement: " + write.error());
    return false;
  }
  if (DbBeginImmediate(db) != kDbOk) {
    Fail(&r, u"Failed to begin the import: " + DbErrorMessage(db));
    return false;
  }
  int64_t row = 0;
  // Without a pre-flight the rows after a failing one are still read: a refusal of the reader
  // further on is reported in its place, as the pre-flight would have, and total_rows counts all.
  auto preferLaterRefusal = [&] {
    if (keyed || !source) return;
    std::vector<std::string> rest;
    int64_t rows = row;
    for (int got; (got = source->NextRowUtf8(&rest)) != 0; ++rows) {
      if (got < 0) {
        r.errors.clear();
        r.error = source->Error();
        break;
      }
    }
    r.total_rows = rows;
  };
  auto stop = [&](std::u16string text, bool listed, bool readOn) {
    if (listed) r.errors.push_back(text);
    Fail(&r, std::move(text));
    DbReset(write.get());
    DbReset(exists.get());
    DbRollback(db);
    if (readOn) preferLaterRefusal();
    r.success = r.added = r.updated = r.skipped = 0;  // nothing stays written
    return false;
  };
  if (!source) return stop(u"Cannot open source file during transaction", false, false);
  const std::u16string separator = decimalSeparator.empty() ? LocaleDecimalSeparator() : decimalSeparator;

  // Each column's kind is decided once; plain text goes from the file's bytes into the statement.
  std::vector<ImportValuePlan> plans;
  for (const ImportColumn& c : columns) {
    plans.push_back(DBB_PlanImportColumn(c));
    if (c.is_key) plans.back().plainText = false;  // keys are also bound to the existence check
  }
  // Adding binds several rows to one statement; the rows' plain text stays in its slot, bound
  // without a copy, until the statement has run.
  const int width = int(columns.size());
  int batchRows = 1;
  std::unique_ptr<DbStatement> batch;
  if (mode == kImportAdd) {
    batchRows = std::clamp(sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1) / width, 1, kImportBatchRows);
    std::u16string sqlRows = insert;
    for (int i = 1; i < batchRows; ++i) sqlRows += u", (" + Joined(all, u"?", u", ") + u")";
    if (batchRows > 1) batch = std::make_unique<DbStatement>(db, sqlRows + u";");
    if (batch && !batch->ok()) batchRows = 1;  // the one-row statement serves alone
  }
  const std::string noField;
  std::vector<std::vector<std::string>> slots(static_cast<size_t>(batchRows));
  size_t filled = 0;  // rows bound to the batch statement and not yet written
  std::vector<std::u16string> values(columns.size());
  std::vector<ImportNumber> numbers(columns.size());
  auto fieldOf = [&](const std::vector<std::string>& fields, const ImportColumn& c) -> const std::string& {
    return size_t(c.src_idx) < fields.size() ? fields[size_t(c.src_idx)] : noField;
  };
  // The values of a data row checked into values and numbers: "" when valid, else the failure.
  auto checkRow = [&](const std::vector<std::string>& fields, int64_t at) -> std::u16string {
    for (size_t i = 0; i < columns.size(); ++i) {
      const std::string& field = fieldOf(fields, columns[i]);
      values[i].clear();
      numbers[i].read = false;
      if (plans[i].plainText && (!field.empty() || !columns[i].not_null)) continue;
      AppendUtf8AsUtf16(values[i], field);
      std::u16string message;
      if (!DBB_ValidatePlannedValue(columns[i], plans[i], values[i], &message, separator, &numbers[i]))
        return u"Validation failure on row " + RowText(at) + u": " + message;
    }
    return {};
  };
  // Binds the row last checked from parameter `first` on.
  auto bindRow = [&](sqlite3_stmt* stmt, int first, const std::vector<std::string>& fields) {
    int index = first;
    auto bind = [&](const ImportColumn* c) {
      const size_t i = size_t(c - columns.data());
      if (plans[i].plainText) DBB_BindPlainUtf8(stmt, index++, fieldOf(fields, *c));
      else DBB_BindPlannedValue(stmt, index++, plans[i], values[i], separator, &numbers[i]);
    };
    if (mode == kImportUpdate) {
      for (const ImportColumn* c : otherCols) bind(c);
      for (const ImportColumn* c : keyCols) bind(c);
    } else {
      for (const ImportColumn& c : columns) bind(&c);
    }
  };
  // Adds the rows held in the slots one by one (the rows after the last batch, or a failed batch's
  // rows, to name the one that fails: the failed statement took back its own). False after stop.
  auto addSingly = [&](size_t count, int64_t firstRow) {
    for (size_t j = 0; j < count; ++j) {
      const int64_t at = firstRow + int64_t(j);
      const std::u16string failure = checkRow(slots[j], at);
      if (!failure.empty()) return stop(failure, true, true);
      DbReset(write.get());
      bindRow(write.get(), 1, slots[j]);
      if (DbStep(write.get()) != kDbDone)
        return stop(u"SQLite execution error at row " + RowText(at) + u": " + DbErrorMessage(db), true, true);
      ++r.added;
    }
    return true;
  };
  auto flushBatch = [&] {
    const int64_t firstRow = row - int64_t(filled) + 1;
    const size_t count = filled;
    filled = 0;
    if (DbStep(batch->get()) == kDbDone) {
      DbReset(batch->get());
      r.added += int64_t(count);
      return true;
    }
    const std::u16string text = DbErrorMessage(db);
    DbReset(batch->get());
    // A failure that ended the transaction itself (a full disk, an I/O error) is not replayed:
    // the rows would be written outside it.
    if (DbInTransaction(db) && !addSingly(count, firstRow)) return false;
    return stop(u"SQLite execution error at row " + RowText(firstRow) + u": " + text, true, true);
  };
  for (int got; (got = source->NextRowUtf8(&slots[filled])) != 0;) {
    const std::vector<std::string>& fields = slots[filled];
    if (got < 0) {
      r.total_rows = row;
      return stop(source->Error(), false, false);
    }
    ++row;
    if (row % 1000 == 0) {
      if (progress) progress->rowsDone.store(row - 1, std::memory_order_relaxed);
      if (cancelled()) {
        r.total_rows = row - 1;
        return stop(u"Import cancelled by user at row " + RowText(row), false, false);
      }
    }
    const std::u16string failure = checkRow(fields, row);
    if (!failure.empty()) return stop(failure, true, true);
    if (batchRows > 1) {
      bindRow(batch->get(), int(filled) * width + 1, fields);
      if (++filled == size_t(batchRows) && !flushBatch()) return false;
      continue;
    }
    auto valueOf = [&](const ImportColumn* c) -> const std::u16string& { return values[size_t(c - columns.data())]; };
    bool found = false;
    if (keyed) {
      DbReset(exists.get());
      int index = 1;
      for (const ImportColumn* c : keyCols) DbBindText(exists.get(), index++, valueOf(c));
      found = DbStep(exists.get()) == kDbRow;
    }
    if (mode == kImportUpdate && !found) {
      ++r.skipped;
      continue;
    }
    DbReset(write.get());
    bindRow(write.get(), 1, fields);
    if (DbStep(write.get()) != kDbDone)
      return stop(u"SQLite execution error at row " + RowText(row) + u": " + DbErrorMessage(db), true, true);
    if (mode == kImportUpdate || (mode == kImportUpsert && found)) ++r.updated;
    else ++r.added;
  }
  if (filled > 0 && !addSingly(filled, row - int64_t(filled) + 1)) return false;
  r.total_rows = row;
  DbReset(write.get());
  DbReset(exists.get());
  if (progress) progress->rowsDone.store(row, std::memory_order_relaxed);
  if (DbCommit(db) != kDbOk) {
    const std::u16string text = DbErrorMessage(db);
    DbRollback(db);
    r.added = r.updated = r.skipped = 0;
    Fail(&r, u"Failed to commit the import: " + text);
    return false;
  }
  r.success = 1;
  return true;
}

bool DBB_ImportPreviewRows(const std::u16string& path, const std::u16string& delimiter,
                           std::vector<ImportFieldMapping> mappings, int64_t maxRows,
                           std::vector<ImportPreviewRow>* rows, std::u16string* error) {
  rows->clear();
  error->clear();
  const auto source = OpenImportSource(Utf16ToUtf8(path), delimiter);
  if (!source) {
    *error = u"Cannot open the file.";
    return false;
  }
  ResolvePositions(source->Header(), &mappings);
  std::vector<std::u16string> fields;
  while (int64_t(rows->size()) < maxRows) {
    const int got = source->NextRow(&fields);
    if (got == 0) break;
    if (got < 0) {
      *error = source->Error();
      return false;
    }
    ImportPreviewRow row;
    for (const ImportFieldMapping& m : mappings)
      if (m.src_idx >= 0) row.emplace_back(m.column_name, FieldOf(fields, m.src_idx));
    rows->push_back(std::move(row));
  }
  return true;
}

}  // namespace Dbb
