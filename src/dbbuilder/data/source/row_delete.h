// Deleting one stored row by rowid in a transaction of its own (so the commit counter moves and
// other windows reload), every step's outcome checked.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace Dbb {

// "" when the row was deleted (or was already gone), else SQLite's text; a refusal (a
// foreign-key constraint, a trigger, a lock) rolls back and leaves the row in place.
std::u16string DbbDeleteStoredRow(sqlite3* db, const std::u16string& table, int64_t rowid);

}  // namespace Dbb
