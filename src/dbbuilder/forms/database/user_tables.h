// The user tables a DB Builder window offers: every table but SQLite's own and those whose name
// begins with an underscore (the "_dbb_" metadata among them), in name order.
#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace Dbb {

std::vector<std::u16string> DbbUserTableNames(sqlite3* db);
// The first of them, "" when there is none (or no connection).
std::u16string DbbFirstUserTable(sqlite3* db);

}  // namespace Dbb
