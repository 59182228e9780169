// Pointing the designer at a table: the stored layout of its kind, or a default layout of one
// field widget per visible column.
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

struct DbbLayoutDesigner;

// Replaces the widgets by one field per visible column of table_name (columns with a display
// order first, ascending). Field ids are made for columns without one; the layout itself stays
// in memory until the first change saves it.
void BuildDefaultDesignerLayout(DbbLayoutDesigner* designer);

// Saves a dirty model under the old table, then loads the new table's layout (or builds the
// default one); an empty name leaves the designer empty. Always 0.
int64_t SetDesignerTable(DbbLayoutDesigner* designer, const std::u16string& table);

}  // namespace Dbb
