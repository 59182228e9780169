// Writing a paginated report as a PDF file, and the preview's Export PDF command.
//
// The file is replaced only when whole: the document goes to a temp file beside the target,
// which is renamed over it at the end (its mode kept), so a failure or a cancel leaves the
// target as it was and leaves nothing behind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Dbb {

struct DbbTableSource;
struct ReportAggState;
struct ReportDefinition;
struct ReportPageSet;
struct ReportPreview;

// The save-file question of the preview window: title, proposed file name, filter text
// ("Name|*.x|..."); answers the chosen path, empty when cancelled. Filled by the report window
// module; empty: no path (the export is cancelled).
inline std::function<std::u16string(int64_t window, const std::u16string& title, const std::u16string& file,
                                    const std::u16string& filter)>
    G_ReportSaveRequester;

enum ReportPdfResult : int { ReportPdf_Written = 0, ReportPdf_NoTemp = 1, ReportPdf_RenderFailed = 2 };

// One PDF page per report page at the sheet's size, one evaluation context for the document.
// ReportPdf_NoTemp when no temp file can be made beside the target; ReportPdf_RenderFailed for
// no pages, a document the PDF library refuses, or a write that fails.
int WriteReportPdf(const ReportDefinition* definition, const ReportPageSet* pages, ReportAggState* state,
                   const std::u16string& path, DbbTableSource* source);

// 1 when the file was written.
int64_t RenderReportPdf(const ReportDefinition* definition, const ReportPageSet* pages, ReportAggState* state,
                        const std::u16string& path, DbbTableSource* source);

// Asks for the file (with a window), writes it and reports the outcome in a box and in the
// preview's PDF message (empty after success). 1 when written.
int64_t ExportReportPdf(ReportPreview* preview);

}  // namespace Dbb
