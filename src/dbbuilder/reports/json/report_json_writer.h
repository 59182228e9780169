// Writing a report definition as its stored JSON text.
//
// Members are written in a fixed order, defaults are left out where the reader restores them,
// and the style values a stored text gave explicitly are kept (the widget's _set flags). Lengths
// are JSON reals, the integer members JSON integers; numbers never depend on the process locale.
// The text is pretty-printed with 2-space indentation and LF line ends.
#pragma once

#include <string>

#include "dbbuilder/reports/json/report_json_values.h"

namespace Dbb {

struct ReportBand;
struct ReportDefinition;
struct ReportWidget;

// The definition's JSON text; "{}" for no definition or when the text cannot be made.
std::u16string WriteReportJson(const ReportDefinition* definition);

// Adds one fixed band (title, page header, detail, page footer, summary) under the name.
void WriteReportBandJson(ReportJson* parent, const char* member, const ReportBand& band);
// Appends one widget object to the array.
void WriteReportWidgetJson(ReportJson* array, const ReportWidget& widget);

}  // namespace Dbb
