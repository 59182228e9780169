// The Edit Schema dialog: the columns of one table edited in a grid and a properties frame, then
// applied as one schema-change batch after the layout-reference and conversion confirmations.
// The dialog opens at once and reads the columns on a worker ("Loading columns…", nothing but
// Cancel takes input until they arrive); the checks and the batch run on the worker too while the
// dialog shows "Applying schema changes...", and a failure keeps the dialog and its edits. GUI
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace Dbb {

// True when a batch was applied (touchedTables then names its tables) or Apply found nothing to
// change; false when cancelled or closed, when the dialog does not open (no parent window, no
// connection, no table name), and when the columns cannot be read (a missing table, a table
// without columns: the dialog closes and says so over the parent).
bool DBB_EditSchemaDialog(int64_t parent, sqlite3* db, const std::u16string& dbPath, const std::u16string& table,
                          std::vector<std::u16string>* touchedTables);

}  // namespace Dbb
