// The Relationship Graph Editor window: the toolbar of buttons, the canvas and the status line
// around a relationship graph record, run in the program's modal loop until the window closes.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dbbuilder/forms/graph/graph_state.h"
#include "platform/ui/input/ui_events.h"

struct sqlite3;

namespace Dbb {

using GraphSchemaChanged = std::function<void(const std::vector<std::u16string>& touchedTables)>;

// Opens the editor over the connection (dbPath: the file backed up before a schema change), owned
// by and centred on owner; returns 1 once its window closed, 0 at once without a connection or
// when the window does not open. onSchemaChanged runs after each foreign key added or dropped.
int OpenRelationshipGraph(int64_t owner, sqlite3* db, const std::u16string& dbPath,
                          GraphSchemaChanged onSchemaChanged = {});

// Places the toolbar, the status line and the canvas for the window's size.
void LayoutGraphWindow(DbbRelationshipGraph* g);
// One event of the editor window; Ui's ModalStep.
int HandleGraphWindowEvent(DbbRelationshipGraph* g, const Ui::UiEvent& e);

// The running editor's record (the innermost), nullptr when none runs; for tests and self-checks.
DbbRelationshipGraph* RunningRelationshipGraph();

}  // namespace Dbb
