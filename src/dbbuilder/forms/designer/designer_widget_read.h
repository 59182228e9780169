// The designer's reader of one widget object of a layout definition: which keys and aliases it
// accepts, its defaults, and the caption it derives. A member of the wrong type never fails a
// read; the field takes its default.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <unordered_map>

struct sqlite3;

namespace Dbb {

struct DbbDesignerWidget;

// Fills the record (which the caller has just appended, all fields empty) from the object; band
// is "form" for a form layout, else the band being read. With a database and a table a field's
// "field_id" is translated to its column name.
void DesignerWidgetFromJson(const nlohmann::ordered_json& object, DbbDesignerWidget* widget, sqlite3* db,
                            const std::u16string& table, const std::u16string& band);

// The widget object as it was read, as text (compact), whether it is kept parsed or as text.
std::u16string DesignerWidgetRawJson(const DbbDesignerWidget& widget);

// The column names of a table's field ids, read once for a whole layout (what FieldIdToColumnName
// answers one id at a time).
using DesignerFieldColumns = std::unordered_map<std::u16string, std::u16string>;
DesignerFieldColumns LoadDesignerFieldColumns(sqlite3* db, const std::u16string& table);

// The reader of a whole layout: the object is taken (its numbers made integers where whole, as
// a deep copy would) rather than copied, and field ids are looked up in `columns`.
void DesignerWidgetFromJsonTaking(nlohmann::ordered_json&& object, DbbDesignerWidget* widget,
                                  const DesignerFieldColumns& columns, const std::u16string& band);

}  // namespace Dbb
