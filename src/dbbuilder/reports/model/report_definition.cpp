// Creating, emptying and searching a report definition; see report_definition.h.
#include "dbbuilder/reports/model/report_definition.h"

#include <cstdint>

namespace Dbb {

namespace {

void EmptyBandList(std::vector<ReportBand>* bands) {
  for (ReportBand& band : *bands) band.widgets.clear();
  bands->clear();
}

// bandOut is written only on a match, so after a miss the caller's pointer keeps its old value.
// The result points into the band's vector: adding or removing widgets there can leave it
// dangling.
ReportWidget* FindInBand(ReportBand& band, std::u16string_view id, ReportBand** bandOut) {
  for (ReportWidget& widget : band.widgets) {
    if (widget.id != id) continue;
    if (bandOut) *bandOut = &band;
    return &widget;
  }
  return nullptr;
}

ReportWidget* FindInBands(std::vector<ReportBand>& bands, std::u16string_view id, ReportBand** bandOut) {
  for (ReportBand& band : bands) {
    if (ReportWidget* found = FindInBand(band, id, bandOut)) return found;
  }
  return nullptr;
}

}  // namespace

void ResetReportDefinition(ReportDefinition* definition) {
  if (!definition) return;
  definition->title_band.widgets.clear();
  definition->page_header_band.widgets.clear();
  definition->detail_band.widgets.clear();
  definition->page_footer_band.widgets.clear();
  definition->summary_band.widgets.clear();
  EmptyBandList(&definition->group_header_bands);
  EmptyBandList(&definition->group_footer_bands);
  // Assigning a fresh grid also drops the preset, fill order and start cell, so no old label
  // setting survives a later enabling.
  definition->label_grid = ReportLabelGrid{};
}

void NewReportDefinition(ReportDefinition* definition, std::u16string_view table, std::u16string_view name) {
  if (!definition) return;
  // The reset runs before table and name are copied, so neither view may point into this
  // definition's own widgets or group bands.
  ResetReportDefinition(definition);
  definition->version = 1;
  definition->kind = u"report";
  definition->table = table;
  definition->name = name;
  definition->page_setup = ReportPageSetup{};
  definition->has_title = 0;
  definition->has_page_header = 0;
  definition->has_page_footer = 0;
  definition->has_summary = 0;
  definition->has_detail = 1;
  // A default ReportBand has kind 0, no name and height 0, and the reset leaves these fields
  // alone, so they are set here.
  definition->detail_band.kind = kBandDetail;
  definition->detail_band.name = u"detail";
  definition->detail_band.height = 20;
}

ReportWidget* FindReportWidget(ReportDefinition* definition, std::u16string_view id, ReportBand** band) {
  // Widgets without an id hold an empty one; searching for it would return the first of those.
  if (!definition || id.empty()) return nullptr;
  ReportDefinition& d = *definition;
  ReportWidget* found = nullptr;
  // A widget left in a switched-off optional band is not found. The detail band is searched
  // whatever has_detail says.
  if (!found && d.has_title) found = FindInBand(d.title_band, id, band);
  if (!found && d.has_page_header) found = FindInBand(d.page_header_band, id, band);
  if (!found) found = FindInBands(d.group_header_bands, id, band);
  if (!found) found = FindInBand(d.detail_band, id, band);
  if (!found) found = FindInBands(d.group_footer_bands, id, band);
  if (!found && d.has_page_footer) found = FindInBand(d.page_footer_band, id, band);
  if (!found && d.has_summary) found = FindInBand(d.summary_band, id, band);
  return found;
}

int64_t LabelGridCapacity(const ReportLabelGrid& grid) {
  if (grid.columns < 1 || grid.rows < 1) return 0;
  int64_t capacity = 0;
  // Both factors are at least 1 here, so an overflow can only be upwards and INT64_MAX is the
  // right end: 3 x 10 gives 30, 2^32 x 2^32 gives INT64_MAX.
  return __builtin_mul_overflow(grid.columns, grid.rows, &capacity) ? INT64_MAX : capacity;
}

std::u16string_view ReportBandKindName(int64_t kind) {
  switch (kind) {
    case kBandTitle: return u"title";
    case kBandPageHeader: return u"page_header";
    case kBandGroupHeader: return u"group_header";
    case kBandDetail: return u"detail";
    case kBandGroupFooter: return u"group_footer";
    case kBandPageFooter: return u"page_footer";
    case kBandSummary: return u"summary";
    // Includes 0, the kind of a band that was never given one.
    default: return u"";
  }
}

}  // namespace Dbb
