// Sort orders written as text (the sort of a report file): "Name DESC, City", or with the names
// quoted as SQL quotes them ("Last Name", [Last Name], `Last Name`).
//
// Such a text comes from a file and is not SQL: it is read as a list of (column, direction)
// keys, every column must be a column of the table (compared without regard to ASCII case) or
// the rowid (rowid, oid or _rowid_, when no column has that name and the table has a rowid), and
// the result is rewritten from those keys alone, names through QuoteSqlIdent, the rowid as
// rowid. Anything else in the text refuses it as a whole.
#pragma once

#include <string>

struct sqlite3;

namespace Dbb {

// True with the rewritten keys ("\"Name\" DESC, \"City\" ASC") in *normalised; "" for an empty
// text. False for a text that is not such a list or names a column the table lacks.
bool ParseFoundSetOrderText(sqlite3* db, const std::u16string& table, const std::u16string& text,
                            std::u16string* normalised);

}  // namespace Dbb
