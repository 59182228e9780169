// Reading a report definition from its stored JSON text.
//
// The text is the layout_def_json of a "report" row of _dbb_layouts. Member names compare
// exactly, unknown members are ignored, and a missing or wrong-typed optional member falls back
// to its default (report_json_values.h); only the root's shape, its kind and the detail band can
// fail a read, followed by ValidateReport's checks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbbuilder/reports/json/report_json_values.h"

namespace Dbb {

struct ReportBand;
struct ReportDefinition;
struct ReportWidget;

// 1 with the definition filled; 0 with the failure text in *error (when given). Without a
// definition, 0 and nothing touched. After a failure the definition holds the defaults with an
// empty table and name, plus what was read before the failing step.
int64_t ParseReportJson(std::u16string_view text, ReportDefinition* definition, std::u16string* error);

// One band object into the band, whose kind and name come from the member it stands in.
void ParseReportBandJson(const ReportJson& object, ReportBand* band, int64_t kind, std::u16string_view name);
// One widget object into the widget, which starts from all zero and empty.
void ParseReportWidgetJson(const ReportJson& object, ReportWidget* widget);

}  // namespace Dbb
