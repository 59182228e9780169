// CHECK constraints of a table, read from its CREATE TABLE text.
//
// The body between the first "(" and the last ")" is split into definitions at commas outside
// parentheses and quotes ('', "", ``, []); a column definition with a CHECK adds the key = its
// name (unquoted) with the expression inside the CHECK's parentheses, a table-level CHECK (also
// after CONSTRAINT name) the key "__table_check_" + the number of entries the map held. Blanks
// are spaces, tabs, carriage returns and line feeds: CREATE texts written by other tools span
// lines.
#pragma once

#include <map>
#include <string>

struct sqlite3;

namespace Dbb {

void DbbTableSource_ReadCheckConstraints(sqlite3* db, const std::u16string& table,
                                         std::map<std::u16string, std::u16string>& checks);
void DbbTableSource_ParseCheckDefinition(const std::u16string& definition,
                                         std::map<std::u16string, std::u16string>& checks);

}  // namespace Dbb
