// Drawing one paginated report page onto a drawing surface (report_surface.h).
//
// Each item is drawn in a fixed style by band kind: the title, the page header with its rule,
// group headers, detail widgets, group footer and summary lines with their totals, the page
// footer's "Page n of m". Nothing is clipped or aligned: every text starts at its position.
// Detail items read the record pagination placed there: by its rowid when the pages kept one
// (one query per page fetches them all), else by position in the source. Image widgets read the
// record's blob column or a file; equal images on a page are decoded once.
#pragma once

#include <cstdint>
namespace Dbb {

class ReportSurface;
struct DbbTableSource;
struct ExprContext;
struct ReportAggState;
struct ReportDefinition;
struct ReportPage;
struct ReportRenderCache;

// 1 when drawn, 0 without a definition, page or surface. The context may be none (one is made
// for the call); when given, its field values are replaced by the records drawn and it stays
// bound to the last one. The aggregate state is only read (a footer's totals are lent to it
// while the footer is drawn). A cache (report_render_cache.h) shared by the pages of one render
// saves compiling and preparing again on every page; without one the call keeps its own.
int64_t RenderReportPage(const ReportDefinition* definition, const ReportPage* page, ReportAggState* state,
                         int64_t pageCount, int64_t totalRows, DbbTableSource* source, ExprContext* context,
                         ReportSurface* surface, ReportRenderCache* cache = nullptr);

// Fits an image into a box keeping its aspect ratio, centred; small images are enlarged.
// 0 with nothing written when an output is missing; 0 with (x, y, 0, 0) for a size not above 0.
int64_t FitImageInBox(double x, double y, double boxWidth, double boxHeight, double imageWidth, double imageHeight,
                      double* outX, double* outY, double* outWidth, double* outHeight);

}  // namespace Dbb
