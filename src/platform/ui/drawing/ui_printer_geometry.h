// The current printer's page in points: its full sheet and the part it can print on, and
// whether the system has a default printer. The current printer is the one the print dialog
// chose or the last job opened; before the first there is none.
#pragma once

namespace Ui {

struct PrinterPageGeometry {
  double full_width = 0, full_height = 0;  // the sheet
  double paint_x = 0, paint_y = 0;         // the printable area's corner from the sheet's
  double paint_width = 0, paint_height = 0;
  int resolution = 0;                      // device units per inch
};

// False when there is no current printer or its page has no size.
bool QueryPrinterPage(PrinterPageGeometry* out);
// True when the system names a default printer (a job without a dialog goes there).
bool HasDefaultPrinter();

}  // namespace Ui
