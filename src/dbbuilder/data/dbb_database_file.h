// Recognising a DB Builder database file: its name (".sqlite", ".db" or ".sqlite3", any case),
// the SQLite header in its first bytes, and a _dbb_meta table in its schema, read without locks
// and without leaving anything beside the file.
#pragma once

#include <string>

namespace Dbb {

bool IsDbbDatabaseFile(const std::u16string& path);
inline bool IsDbbDatabasePath(const std::u16string& path) { return IsDbbDatabaseFile(path); }

}  // namespace Dbb
