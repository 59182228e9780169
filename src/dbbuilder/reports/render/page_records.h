// The records a page draws, read by rowid in one statement, so that each detail item shows the
// row pagination placed there whatever order the window's source shows now.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbbuilder/data/expr/expr_context.h"

struct sqlite3;

namespace Dbb {

struct ReportPage;

struct PageRecords {
  std::vector<std::u16string> columns;  // lower case, as field references look them up
  std::unordered_map<int64_t, std::vector<VarEntry>> byRowId;
};

// Reads every detail record of the page that carries a rowid. False (and nothing read) without a
// connection or table, when the page has no such item, or when the statement fails.
bool LoadPageRecords(sqlite3* db, std::u16string_view table, const ReportPage& page, PageRecords* out);

// The record's values become the context's field values; false when the rowid was not read.
bool BindPageRecord(const PageRecords& records, int64_t rowId, ExprContext* context);

}  // namespace Dbb
