// Printing a paginated report: the printer (the print dialog with an owner window, else the
// default printer), the job, each page fitted into the printable area or at actual size, copies
// as complete runs of the range one after the other.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/reports/print/print_layout.h"

namespace Dbb {

struct DbbTableSource;
struct ReportAggState;
struct ReportDefinition;
struct ReportPageSet;
struct ReportPageSetup;
struct ReportPreview;

// The printer's paper and orientation become the page setup's sheet (for the next job and for
// the geometry a margin check reads).
void SelectReportPaper(const ReportPageSetup& setup);

// The current printer's geometry; 0 when no printer was chosen yet or it reports no size.
int64_t QueryPrinterGeometry(PrinterGeometry* out);

// The hardware-margin warning of a label sheet on the selected printer; empty for a band report,
// when no printer is selected yet, or when every cell lies in the printable area.
std::u16string LabelMarginWarning(const ReportDefinition& definition);

// 1 when the job was sent. Pages first..last (last 0: to the end), 1..999 copies.
int64_t PrintReportPages(const ReportDefinition* definition, const ReportPageSet* pages, ReportAggState* state,
                         const std::u16string& jobName, DbbTableSource* source, int64_t ownerWindow,
                         int64_t firstPage, int64_t lastPage, int64_t copies);

// The preview's Print command: applies a label sheet's start cell, prints, checks the label cells
// against the printer's margins (the print warning). 1 when sent; else the print message says why.
int64_t PrintReport(ReportPreview* preview, int64_t firstPage, int64_t lastPage, int64_t copies,
                    int64_t startCellIndex);

}  // namespace Dbb
