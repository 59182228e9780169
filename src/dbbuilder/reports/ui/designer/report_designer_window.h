// The Report Designer window: the band structure, groups and page setup of a table's report,
// saved as the table's stored report definition. It runs its own loop over its parent (disabled
// meanwhile) and returns when the user closes it. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace Dbb {

struct ReportDesignerContext;

// 1 after the window was shown and closed; 0 when it could not be opened. It opens on the
// table's stored report when that reads as one.
int64_t DBB_ReportDesigner(int64_t parent, sqlite3* database, const std::u16string& table,
                           const std::u16string& name);

// The context of the designer that runs now (null when none): for tests and self-checks that
// drive the window.
ReportDesignerContext* DBB_ReportDesigner_Running();

// The first window size for a work area (DIPs): 960 x 680 within the area less 20 x 40, never
// below 640 x 400.
void DBB_ReportDesigner_WindowSize(int workWidth, int workHeight, int* width, int* height);

void DBB_ReportDesigner_LayoutGadgets(ReportDesignerContext* context, int width, int height);
// The band list emptied and refilled from the band rows, no line selected.
void DBB_ReportDesigner_FillBandList(ReportDesignerContext* context);
// 1 when the Page Setup dialog was confirmed (widgets now outside are flagged and counted in a
// "Page Setup Alert"), 0 when it was cancelled.
int64_t DBB_ReportDesigner_PageSetup(ReportDesignerContext* context);
// 1 when the user confirmed the dialog, 0 otherwise.
int64_t DBB_ReportDesigner_BandProperties(int64_t parent, ReportDesignerContext* context, int64_t row);
// Save: validated, asked where it would replace a label sheet or an unreadable stored report,
// written, and the result shown. True when the definition is stored now (or there is nowhere to
// store it: no database or no table).
bool DBB_ReportDesigner_Save(ReportDesignerContext* context);

}  // namespace Dbb
