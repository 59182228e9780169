// The SQL function dbb_contains(needle, value, ...) that every DB Builder connection has: true
// when any value holds the needle, the answer `value LIKE '%needle%' ESCAPE '\' OR ...` gives
// with the needle's '%', '_' and '\' escaped, at a fraction of its cost per row.
//
// It answers exactly what that LIKE answers: ASCII letters match either case, any other
// character only itself (decoded as the library decodes text, malformed bytes included); a
// text or blob is searched up to its first NUL (a blob never matches where the library was
// built to make LIKE false on blobs); a number is searched in the text the library
// writes for it (written here for the integers and the plain reals, whose text is exact; asked
// of the library otherwise); NULL gives NULL, so the OR of several values is true, else NULL
// when one was NULL, else false; a needle longer than the connection's LIKE pattern limit
// fails as LIKE fails. The needle is prepared once per statement.
#pragma once

#include <string_view>

struct sqlite3;

namespace Dbb {

inline constexpr std::u16string_view kDbContainsFunction = u"dbb_contains";

// Registers dbb_contains on `db` (DbOpen and DbOpenImmutable do); answers the library's code.
int RegisterContainsFunction(sqlite3* db);

}  // namespace Dbb
