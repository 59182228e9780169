// What a form asks of a table for its lookups: the first primary-key column, the column that
// lookups show, whether a table is too large for a combo box, and the rows that fill a lookup
// combo or the lookup dialog's list.
//
// Identifiers are quoted, search texts bound. A statement that cannot be prepared answers the
// neutral value (no rows, small, the fallback). GUI thread (the shared connection).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace Dbb {

// A lookup combo lists at most this many parent rows; a parent above it is "large".
inline constexpr int64_t kDbbLookupComboLimit = 200;
// The lookup dialog lists at most this many rows.
inline constexpr int64_t kDbbLookupSearchLimit = 50;

// The table's first primary-key column in column order; "id" when there is none.
std::u16string DBB_PrimaryKeyColumn(sqlite3* db, std::u16string_view table);

// The column that lookups of the table show: _dbb_tables.display_name when it names a column,
// else the first column named like "name", "title", "label", ... (a name containing the word
// counts), else the first text column outside the key, else the fallback.
std::u16string DBB_ChooseDisplayColumn(sqlite3* db, std::u16string_view table, std::u16string_view fallback);

// True when the table has more than kDbbLookupComboLimit rows. It asks for the row after the
// limit, so its time does not grow with the table.
bool DBB_TableHasManyRows(sqlite3* db, std::u16string_view table);

struct DbbLookupRow {
  std::u16string key;
  std::u16string display;
};

// The parent rows a lookup combo offers, ordered by the display column, at most the combo limit.
std::vector<DbbLookupRow> DbbLookupComboRows(sqlite3* db, std::u16string_view table, std::u16string_view keyColumn,
                                             std::u16string_view displayColumn);
// The lookup dialog's rows: those whose display value contains the search text (SQLite's LIKE;
// a blank search lists the first rows), ordered by the display column, at most the search limit.
std::vector<DbbLookupRow> DbbLookupSearchRows(sqlite3* db, std::u16string_view table, std::u16string_view keyColumn,
                                              std::u16string_view displayColumn, std::u16string_view search);

}  // namespace Dbb
