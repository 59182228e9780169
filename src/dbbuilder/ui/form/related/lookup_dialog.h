// The foreign-key lookup dialog of a large lookup field's "..." button: "Select " + the parent
// table, a search over its display column and a list of at most 50 parent rows (key, display
// value). The searches run on a worker that has the connection to itself while the dialog stays
// responsive; the statements are bounded and the typed text is a bound parameter. GUI thread.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace Dbb {

// Runs the dialog modal over the parent window (centred on the screen when it is not open) and
// answers the key of the row chosen with "OK" or a double click; the current value when it is
// cancelled or closed, nothing is selected, or it cannot open (also without a database or table).
std::u16string DBB_LookupDialog(int64_t parentWindow, sqlite3* db, const std::u16string& table,
                                const std::u16string& keyColumn, const std::u16string& displayColumn,
                                const std::u16string& currentValue);

}  // namespace Dbb
