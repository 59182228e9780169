// The records a page draws, read by rowid in one statement, so that each detail item shows the
// row pagination placed there whatever order the window's source shows now.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbbuilder/data/expr/expr_context.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Dbb {

struct ReportPage;

struct PageRecords {
  std::vector<std::u16string> columns;  // lower case, as field references look them up
  std::unordered_map<int64_t, std::vector<VarEntry>> byRowId;
};

// The statements of one render, kept prepared from page to page (pages mostly hold the same
// number of records); finalized when destroyed, which must come before the connection closes.
class PageRecordStatements {
 public:
  PageRecordStatements() = default;
  PageRecordStatements(const PageRecordStatements&) = delete;
  PageRecordStatements& operator=(const PageRecordStatements&) = delete;
  ~PageRecordStatements() { Clear(); }

  // A statement reading `count` rowids of the table, prepared on first use; null when it fails.
  sqlite3_stmt* Get(sqlite3* db, std::u16string_view table, size_t count);

 private:
  void Clear();
  sqlite3* db_ = nullptr;
  std::u16string table_;
  std::unordered_map<size_t, sqlite3_stmt*> byCount_;
};

// Reads every detail record of the page that carries a rowid. False (and nothing read) without a
// connection or table, when the page has no such item, or when the statement fails. Statements,
// when given, are taken from and left in it.
bool LoadPageRecords(sqlite3* db, std::u16string_view table, const ReportPage& page, PageRecords* out,
                     PageRecordStatements* statements = nullptr);

// The record's values become the context's field values; false when the rowid was not read.
bool BindPageRecord(const PageRecords& records, int64_t rowId, ExprContext* context);

}  // namespace Dbb
