// The checks a report definition must pass, applied by the JSON reader and by the designer's Save.
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

struct ReportDefinition;

// 1 when valid (an enabled label grid then also sets the page setup to actual size); 0 with the
// first failing check's text in *error (when given).
int64_t ValidateReport(ReportDefinition* definition, std::u16string* error);

}  // namespace Dbb
