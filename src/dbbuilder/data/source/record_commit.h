// Binding the values of a record commit (record_commit.cpp): staged texts by the column's type,
// prior values as they were stored.
#pragma once

#include <string>

struct sqlite3_stmt;

namespace Dbb {

struct DbbColumn;
struct DbbStoredValue;

// A staged text as the column stores it: an empty text is "" in a NOT NULL column and NULL
// otherwise; currency as minor units; numbers read with the user's decimal separator as
// validation read them; a boolean word of a new row as 1 or 0 (newRow: also for a boolean
// column not declared as an integer); anything else as text. The library's code.
int DbbBindCellValue(sqlite3_stmt* stmt, int index, const DbbColumn& column, const std::u16string& value, bool newRow);
// A prior value with its own storage class, so the optimistic check compares like with like.
int DbbBindStoredValue(sqlite3_stmt* stmt, int index, const DbbStoredValue& value);

}  // namespace Dbb
