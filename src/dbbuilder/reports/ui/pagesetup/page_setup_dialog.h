// The Page Setup dialog: paper, orientation, sheet size, margins and print scale of a report's
// page setup, with a live preview of the sheet. Modal over its parent (disabled meanwhile); the
// record changes only on an OK whose values pass ValidatePageSetup. GUI thread only.
#pragma once

#include <cstdint>

namespace Dbb {

struct ReportPageSetup;

// 1 when the user confirmed valid values (the record is updated); 0 when cancelled or closed,
// when the record is missing (nothing shown) or when the window does not open.
int64_t PageSetupDialog(int64_t parent, ReportPageSetup* record);

// Redraws the preview canvas for the sheet and margins (points); nothing for a dead canvas.
void DrawPageSetupPreview(int canvas, double width, double height, double left, double top, double right,
                          double bottom);

}  // namespace Dbb
