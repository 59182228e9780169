// One form field, for the default form and for forms built from layouts: its record filled from
// the column (metadata, foreign key and its lookup choice, render type), and its controls: the
// label with ":" and the required "*" beside it, the control chosen by foreign key and render
// type, the "..." button of a large lookup, the grey CHECK hint (cut with "..." at 270 pixels,
// whole in its tooltip), and the tie to the form (properties and the field filter).
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/forms/state/dbb_form.h"

struct sqlite3;

namespace Dbb {

struct DbbColumn;

// The field of the column, valid, its render type resolved for the widget type ("" for the
// default form); field_id is the column's (empty when it has none); geometry and triggers unset.
DbbFormField DbbFormFieldFromColumn(DbbTableSource* source, sqlite3* db, const DbbColumn& column,
                                    const std::u16string& widgetType);

struct DbbFieldLabelPlace {
  int x = 16, y = 0, width = 140, height = 20;
};

struct DbbFieldControlStyle {
  // The layout's controls by render type (multi-line text, date pickers, choices); the default
  // form shows those as text fields.
  bool by_render_type = false;
  std::u16string hint_prefix;  // put before the CHECK text of the hint
};

// One choice option: the text shown and the value stored.
struct DbbFieldOption {
  std::u16string display, value;
};

// Makes the field's controls in the form's body at the field's x, y, width and height; the
// options feed a choice (layouts only). `index` is the field's position in `fields`.
void DbbFormMakeFieldControls(DbbForm* form, DbbFormField& field, int64_t index, const DbbFieldLabelPlace& label,
                              const DbbFieldControlStyle& style, sqlite3* db,
                              const std::vector<DbbFieldOption>& options);

}  // namespace Dbb
