// Render types: the one word that decides which control shows a form field, how a stored value
// is put into it and how its content is read back.
//
//   "checkbox" "number" "lookup_combo" "attachment" "multiline_text" "date_picker"
//   "datetime_picker" "text" "choice"
//
// A field's type is resolved once, when its control is made, from the layout widget's type, the
// column's field type and its declared SQL type, in that order of authority. Words compare whole
// and without regard to case: VARCHAR(40) is not "varchar". Pure, no window calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Dbb {

// The render type; *isCalculation (when given) is 1 for a calculated field, else 0. A type
// outside the vocabulary gives "text" and one "[ERROR] Unknown render type ..." line in the DB
// Builder log, naming the table and column.
std::u16string DBB_ResolveRenderType(std::u16string_view table, std::u16string_view column,
                                     std::u16string_view layoutType, std::u16string_view fieldType,
                                     std::u16string_view declaredType, int64_t* isCalculation);

// The field's own render type, else the one it was built with (an edited layout may clear the
// first); lower-cased.
std::u16string DbbEffectiveRenderType(std::u16string_view renderType, std::u16string_view baseRenderType);

}  // namespace Dbb
