// Validating a report definition; see report_validate.h.
//
// Checks in order, the first failing one deciding: a definition at all; a detail band with a
// height; every group footer matching a header's level; at most 8 group levels (pagination
// tracks no more, so a 9th would print wrong groups without a word); a usable label grid; a sheet
// no larger than Page Setup allows (a stored page of 10^7 points would be drawn as a canvas of
// gigabytes).
#include "dbbuilder/reports/json/report_validate.h"

#include "core/text/text_utf.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/model/report_names.h"
#include "dbbuilder/reports/pagesetup/page_setup_values.h"

namespace Dbb {

namespace {

std::u16string Decimal(int64_t value) { return Utf8ToUtf16(std::to_string(value)); }

bool HasHeaderAtLevel(const ReportDefinition& d, int64_t level) {
  for (const ReportBand& header : d.group_header_bands) {
    if (header.group_level == level) return true;
  }
  return false;
}

std::u16string FirstFault(ReportDefinition* definition) {
  if (!definition) return u"Report definition is null";
  const ReportDefinition& d = *definition;
  if (!d.has_detail) return u"Report layout requires a valid detail_band: detail_band is missing";
  if (!(d.detail_band.height > 0))
    return u"Report layout detail_band height must be greater than zero (height <= 0)";
  for (const ReportBand& footer : d.group_footer_bands) {
    if (!HasHeaderAtLevel(d, footer.group_level))
      return u"Orphaned group footer: level " + Decimal(footer.group_level) + u" has no matching group header";
  }
  const int64_t levels = int64_t(d.group_header_bands.size());
  if (levels > kReportMaxGroupLevels)
    return u"Report layout allows at most 8 group levels (found " + Decimal(levels) + u")";
  const ReportLabelGrid& grid = d.label_grid;
  if (grid.enabled) {
    if (grid.columns < 1) return u"Label grid requires at least 1 column (columns < 1)";
    if (grid.rows < 1) return u"Label grid requires at least 1 row (rows < 1)";
    if (!(grid.cell_width > 0)) return u"Label grid cell_width must be greater than zero";
    if (!(grid.cell_height > 0)) return u"Label grid cell_height must be greater than zero";
  }
  // Only a sheet beyond Page Setup's largest is refused here: a small or missing side (drawn as
  // A4) costs nothing, and stored reports that read before keep reading.
  std::u16string page;
  if (d.page_setup.width > kReportMaxPageSide || d.page_setup.height > kReportMaxPageSide)
    return ValidatePageSize(d.page_setup.width, d.page_setup.height, &page) ? std::u16string() : page;
  return {};
}

}  // namespace

int64_t ValidateReport(ReportDefinition* definition, std::u16string* error) {
  if (error) error->clear();
  const std::u16string fault = FirstFault(definition);
  if (!fault.empty()) {
    if (error) *error = fault;
    return 0;
  }
  if (definition->label_grid.enabled) {
    definition->page_setup.scale_mode = kScaleActualSize;
    definition->page_setup.scale_mode_name = ScaleModeName(kScaleActualSize);
  }
  return 1;
}

}  // namespace Dbb
