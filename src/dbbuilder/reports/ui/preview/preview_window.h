// The report preview window: pages drawn one at a time on a canvas in a scroll area, page
// navigation, six zoom steps, the print options (range, copies, a label sheet's start position),
// Export PDF... and Print.... It runs its own event loop while its owner is disabled.
//
// OpenReportPreview is the whole road; the pieces are public so that tests drive the window
// without its loop: OpenPreviewWindow, HandlePreviewEvent for each event, ClosePreviewWindow.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace Ui {
struct UiEvent;
}

namespace Dbb {

struct DbbTableSource;
struct ReportDefinition;
struct ReportPreview;

// 1 after the window was shown and closed, 0 when it could not be made. Blocks until closed
// (a modal loop: events for other windows that must not be lost are posted again afterwards);
// the caller keeps its definition and source.
int64_t OpenReportPreview(int64_t parentWindow, const ReportDefinition* definition, DbbTableSource* source,
                          int64_t firstPage);

// The Report Viewer of a table: its stored report, or, when that is refused, a warning box that
// says why and a plain report of the table's records (LoadViewerReport). Blocks until closed.
void OpenTableReportViewer(int64_t parentWindow, sqlite3* db, DbbTableSource* source);

// The preview whose window loop runs (the innermost), none outside OpenReportPreview.
ReportPreview* RunningReportPreview();

// The window open and its pages built; none when it cannot be made.
ReportPreview* OpenPreviewWindow(int64_t parentWindow, const ReportDefinition* definition, DbbTableSource* source,
                                 int64_t firstPage);
// Acts on one event; true when it asks the preview to close.
bool HandlePreviewEvent(ReportPreview* preview, const Ui::UiEvent& event);
// Closes the window and frees the preview.
void ClosePreviewWindow(ReportPreview* preview);

// The window's size for a desktop work area: 960 x 720 less than the area minus 40 each way, at
// least 640 x 400.
void PreviewWindowSize(int workWidth, int workHeight, int* width, int* height);

int64_t RedrawPreviewPage(ReportPreview* preview);
void UpdatePreviewStatus(ReportPreview* preview);
int64_t GoToPreviewPage(ReportPreview* preview, int64_t page);
int64_t PreviewFirstPage(ReportPreview* preview);
int64_t PreviewPrevPage(ReportPreview* preview);
int64_t PreviewNextPage(ReportPreview* preview);
int64_t PreviewLastPage(ReportPreview* preview);
double SetPreviewZoom(ReportPreview* preview, double zoom);
double PreviewZoomIn(ReportPreview* preview);
double PreviewZoomOut(ReportPreview* preview);
// The zoom of entry 0..5 of the zoom combo box (0.5 ... 2.0); 0 for any other entry.
double ZoomOfComboEntry(int entry);
void LayoutPreviewWindow(ReportPreview* preview, int width, int height);
// The Print... button: check the options, confirm a large job, print, report.
void RunPreviewPrint(ReportPreview* preview);

}  // namespace Dbb
