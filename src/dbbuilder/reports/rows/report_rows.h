// The row-value function through which pagination reads the rows of a report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Dbb {

// (row position in report order, column name, null flag out, context) -> the cell's text. A
// column the rows do not have reads as empty text with the null flag set.
using ReportRowValueFn = std::u16string (*)(int64_t row, std::u16string_view column, int64_t* isNull, void* context);

}  // namespace Dbb
