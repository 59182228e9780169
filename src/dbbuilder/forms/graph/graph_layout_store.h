// The relationship graph's arrangement in the setting "relationship_graph.layout": compact JSON
// {"version":1,"tables":{"<table>":{"x":..,"y":..},...}} naming every current box. The stored text
// is outside input: members of the wrong type are skipped, tables gone are ignored.
#pragma once

#include <string>

#include "dbbuilder/forms/graph/graph_state.h"

namespace Dbb {

inline constexpr char16_t kGraphLayoutSetting[] = u"relationship_graph.layout";
inline constexpr char16_t kGraphReadOnlyStatus[] = u"Read-only database: the arrangement is not stored.";

std::u16string GraphLayoutJson(const DbbRelationshipGraph* g);
// The result of SetDbbSetting.
bool SaveGraphLayout(DbbRelationshipGraph* g);
// 1 when a stored arrangement with a "tables" object was parsed (and applied), else 0.
int LoadGraphLayout(DbbRelationshipGraph* g);
// Box i to its grid place, for every box; the arrangement stored, the routes computed. Records no
// step. 1.
int ResetGraphLayout(DbbRelationshipGraph* g);
// Stores the arrangement; when that fails, the status line says so (a read-only file in its own
// words) and the graph goes on. The result of SaveGraphLayout.
bool StoreGraphLayoutOrSay(DbbRelationshipGraph* g);

}  // namespace Dbb
