// Printer output through the toolkit's print support (CUPS), or to a PDF file. Units are points
// (1/72 inch) on every printer: page sizes, positions and text metrics while drawing on it.
//
//   PrintRequester          the printer dialog; chooses the printer and its settings
//   StartPrinting / ToPdf   opens a print job; StartDrawingPrinter draws on its current page
//   NewPrinterPage          ends the page and starts the next
//   StopPrinting            ends the job (the document is sent or the PDF written)
//
// Needs the GUI context and creates it (ui_context.h). GUI thread only.
#pragma once

#include <string>

namespace Ui {

// True when the user chose a printer (offscreen without a requester hook: false). A requester
// hook that answers with a path in texts sends the next StartPrinting job to that PDF file.
bool PrintRequester(int parentWindow = -1);
// Page size for the next job, in points (portrait sides); orientation 0 portrait, 1 landscape.
// The selected printer takes a size at once too (outside a job), so its geometry follows; 0 x 0
// leaves the paper to the printer again.
void SetPrinterPageSize(double widthPoints, double heightPoints, int orientation = 0);
bool StartPrinting(const std::u16string& jobName);
bool StartPrintingToPdf(const std::u16string& pdfPath, const std::u16string& jobName);
bool IsPrinting();
bool StartDrawingPrinter();
bool NewPrinterPage();
bool StopPrinting();
int PrinterPageWidth();    // points
int PrinterPageHeight();
int PrinterResolution();   // units per inch of the drawing: 72
int PrinterPageCount();    // pages started in the current or last job

}  // namespace Ui
