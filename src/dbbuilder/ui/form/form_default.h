// The default form: one labelled control per visible column (at most 128) in display order, on
// fixed rows 32 pixels apart (a taller control, an attachment canvas, pushes the next row down).
// Foreign keys become lookups: a combo of the parent's keys for a parent of at most 200 rows,
// else a text field with a "..." button. A CHECK constraint shows as a grey hint, cut with "..."
// at 270 pixels and whole in its tooltip. GUI thread only.
#pragma once

#include "dbbuilder/forms/state/dbb_form.h"

struct sqlite3;

namespace Dbb {

inline constexpr int64_t kDbbDefaultFormMaxFields = 128;

// Builds the widgets into the form's body and loads row 0; returns 0.
int DBB_Form_BuildDefault(DbbForm* form, DbbTableSource* source, sqlite3* db);

// Fills the lookup dialog's list with the parent rows whose display value contains the search
// text: one entry per row, the key and the display value separated by a line feed. Returns 0.
int DBB_LookupSearch(sqlite3* db, const std::u16string& table, const std::u16string& keyColumn,
                     const std::u16string& displayColumn, const std::u16string& search, int list);

}  // namespace Dbb
