// Foreign keys added to and dropped from the relationship graph: one schema-change batch each
// (the child table rebuilt inside one transaction, the file backed up beside it), then the
// relationship rows synced and the graph reloaded. A failure leaves the schema as it was; its
// reason is DBB_Alter_GetLastError.
#pragma once

#include <string>
#include <vector>

#include "dbbuilder/forms/graph/graph_state.h"

namespace Dbb {

// The referential actions offered, the first preselected.
const std::vector<std::u16string>& GraphReferentialActions();

// Every column of the child table, in table order.
std::vector<std::u16string> GraphChildColumns(const DbbRelationshipGraph* g, const std::u16string& table);
// The parent table's columns that belong to its primary key or to a unique index (of one column
// or more), in table order.
std::vector<std::u16string> GraphParentKeyColumns(const DbbRelationshipGraph* g, const std::u16string& table);

int AddForeignKey(DbbRelationshipGraph* g, const std::u16string& childTable, const std::u16string& childColumn,
                  const std::u16string& parentTable, const std::u16string& parentColumn,
                  const std::u16string& onDelete, const std::u16string& onUpdate);
// 0 for an empty id or one that is not in the graph's list.
int DropRelationship(DbbRelationshipGraph* g, const std::u16string& relId);

}  // namespace Dbb
