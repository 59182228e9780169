// The Add Foreign Key Relationship dialog of the relationship graph: child table and column,
// parent table and key column, the two referential actions; "Create FK" adds the foreign key
// through the graph (the dialog stays open with its choices after a refusal). GUI thread only.
#pragma once

#include <cstdint>

#include "dbbuilder/forms/graph/graph_state.h"

namespace Dbb {

// 1 when a foreign key was added, else 0 (cancelled, closed, or no record, connection or window).
int AddForeignKeyDialog(int64_t graphWindow, DbbRelationshipGraph* g);
// Both column lists emptied and refilled from the chosen tables, each with its first entry chosen.
void FillForeignKeyColumns(DbbRelationshipGraph* g, int childTables, int childColumns, int parentTables,
                           int parentColumns);

}  // namespace Dbb
