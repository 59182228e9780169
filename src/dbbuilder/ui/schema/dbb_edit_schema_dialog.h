// The Edit Schema dialog: the columns of one table edited in a grid and a properties frame, then
// applied as one schema-change batch after the layout-reference and conversion confirmations.
// The batch runs on a worker while the dialog shows "Applying schema changes..."; a failure keeps
// the dialog and its edits. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace Dbb {

// True when a batch was applied (touchedTables then names its tables) or Apply found nothing to
// change; false when cancelled or closed, and when the dialog does not open (no parent window,
// no connection, no table name, a table without columns).
bool DBB_EditSchemaDialog(int64_t parent, sqlite3* db, const std::u16string& dbPath, const std::u16string& table,
                          std::vector<std::u16string>* touchedTables);

}  // namespace Dbb
