// One widget of a stored form layout as the form builder reads it: its id, type and geometry
// with the builder's defaults, its label box, anchors and choice settings. Numbers are read only
// from JSON numbers and strings only from JSON strings; anything else keeps the default.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/forms/json/widget_json.h"
#include "dbbuilder/ui/form/layout/field_controls.h"

struct sqlite3;

namespace Dbb {

struct DbbLayoutWidget {
  const DbbJson* json = nullptr;
  std::u16string id, type = u"field", field_id, label, display_mode, valuelist_id;
  int64_t x = 180, y = 0, width = 265, height = 24;
  DbbFieldLabelPlace label_place;
  int64_t tab_order = 0;
  int64_t anchor_left = 1, anchor_top = 1, anchor_right = 0, anchor_bottom = 0;
};

// The widget at position `index` of the "widgets" array (its default top is 32 × index).
DbbLayoutWidget DbbReadLayoutWidget(const DbbJson& object, int64_t index);

// The first of the keys that holds a string (a key present with another type ends the search
// when `stopAtOther`); "" when none.
std::u16string DbbLayoutText(const DbbJson& object, std::initializer_list<const char*> keys, bool stopAtOther = false);
// A boolean member, or a number (non-zero 1); `fallback` otherwise.
int64_t DbbLayoutFlag(const DbbJson& object, const char* key, int64_t fallback);

// The options of a choice: the value list's when it names one, else the "options" array.
std::vector<DbbFieldOption> DbbLayoutChoiceOptions(const DbbLayoutWidget& widget, sqlite3* db);

}  // namespace Dbb
