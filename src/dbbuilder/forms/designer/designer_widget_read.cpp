// Reading one designer widget from its JSON object; see designer_widget_read.h.
#include "dbbuilder/forms/designer/designer_widget_read.h"

#include <cmath>
#include <functional>

#include "core/text/text_utf.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/forms/designer/designer_model.h"
#include "dbbuilder/forms/layouts/layout_json.h"
#include "dbbuilder/forms/layouts/layout_json_copy.h"

namespace Dbb {

namespace {

// A key with one alias: the alias counts only when the key is missing altogether; the member
// found gives its text when it is a string, else the field is empty.
std::u16string AliasedText(const LayoutJson& object, const char* key, const char* alias) {
  std::u16string out;
  // A key of the wrong type still shuts out its alias: "tooltip": 5 beside "tooltip_template": "T"
  // gives an empty text, not "T".
  LayoutString(object, LayoutMember(object, key) ? key : alias, &out);
  return out;
}

// A 0/1 flag from a number (non-zero is 1), default when absent or not a number.
int64_t NumberFlag(const LayoutJson& object, const char* name, int64_t fallback) {
  int64_t v = 0;
  return LayoutNumber(object, name, &v) ? (v != 0 ? 1 : 0) : fallback;
}

// A portal permission: a boolean gives its value, a number non-zero 1; otherwise 0.
int64_t PermissionFlag(const LayoutJson& object, const char* name) {
  const LayoutJson* m = LayoutMember(object, name);
  // Booleans are taken here because NumberFlag accepts only numbers and would answer 0 for true.
  if (m && m->is_boolean()) return m->get<bool>() ? 1 : 0;
  return NumberFlag(object, name, 0);
}

// The fallback is placed in v beforehand and survives when the member is absent or not a number.
// Unlike NumberFlag this keeps the number itself, so 5 stays 5.
int64_t NumberOr(const LayoutJson& object, const char* name, int64_t fallback) {
  int64_t v = fallback;
  LayoutNumber(object, name, &v);
  return v;
}

// An array member deep-copied and composed to text; empty for anything else.
std::u16string ArrayText(const LayoutJson& object, const char* name) {
  const LayoutJson* m = LayoutMember(object, name);
  if (!m || !m->is_array()) return {};
  LayoutJson copy;
  // The copy also turns whole floating-point numbers into integers, so [2.0] is written as [2].
  JsonCopyValue(*m, &copy);
  return LayoutJsonCompact(copy);
}

// The first of the four keys that holds a string gives the column, and binding_key remembers which
// one it was. Unlike AliasedText, a key of the wrong type does not stop the search: the next key
// is tried.
void ReadColumn(const LayoutJson& object, DbbDesignerWidget* w) {
  for (const char* key : {"column", "column_name", "binding", "field"}) {
    if (!LayoutString(object, key, &w->column)) continue;
    w->binding_key = Utf8ToUtf16(key);
    break;
  }
  const size_t dot = w->column.find(u'.');
  if (dot == std::u16string::npos) return;
  const size_t end = w->column.find(u'.', dot + 1);
  // Only the part after the first dot and before a second one is kept: "Orders.Total" and
  // "Orders.Total.x" both give "Total". A name without a dot has already returned unchanged.
  w->column = w->column.substr(dot + 1, end == std::u16string::npos ? std::u16string::npos : end - dot - 1);
}

void ReadRules(const LayoutJson& object, DbbDesignerWidget* w) {
  // Cleared before the checks, so an object without a rule array leaves no rules from an earlier
  // read.
  w->conditional_format_rules.clear();
  const LayoutJson* rules = LayoutMember(object, "conditional_format_rules");
  if (!rules || !rules->is_array()) return;
  for (const LayoutJson& element : *rules) {
    // An element that is not an object is passed over and the rules after it are still read, in
    // their order.
    if (!element.is_object()) continue;
    DesignerFormatRule rule;
    rule.condition_expr = AliasedText(element, "condition_expr", "condition");
    rule.fill_color = NumberOr(element, "fill_color", -1);
    rule.text_color = NumberOr(element, "text_color", -1);
    rule.bold = NumberFlag(element, "bold", 0);
    rule.italic = NumberFlag(element, "italic", 0);
    w->conditional_format_rules.push_back(std::move(rule));
  }
}

// Reads what only a portal has. The relation id comes first because the caption at the end is made
// from it; the visible columns may be one string or an array of names, and both end as a single
// text.
void ReadPortal(const LayoutJson& object, DbbDesignerWidget* w) {
  LayoutString(object, "rel_id", &w->rel_id);
  if (const LayoutJson* cols = LayoutMember(object, "visible_columns")) {
    if (cols->is_string()) {
      w->visible_columns = Utf8ToUtf16(cols->get_ref<const std::string&>());
    } else if (cols->is_array()) {
      std::u16string joined;
      // A flag rather than a test for empty text, so that an empty first name still gets its
      // comma: ["", "A"] gives ",A". Elements that are not strings add neither text nor comma:
      // ["A", 3, "B"] gives "A,B".
      bool first = true;
      for (const LayoutJson& element : *cols) {
        if (!element.is_string()) continue;
        if (!first) joined += u',';
        joined += Utf8ToUtf16(element.get_ref<const std::string&>());
        first = false;
      }
      w->visible_columns = std::move(joined);
    }
  }
  w->row_height = NumberOr(object, "row_height", 24);
  LayoutString(object, "sort_column", &w->sort_column);
  if (!LayoutString(object, "sort_direction", &w->sort_direction)) w->sort_direction = u"ASC";
  w->show_header = NumberOr(object, "show_header", 1);
  w->allow_add = PermissionFlag(object, "allow_add");
  w->allow_edit = PermissionFlag(object, "allow_edit");
  w->allow_delete = PermissionFlag(object, "allow_delete");
  w->caption = w->rel_id.empty() ? u"[Portal]" : u"[Portal: " + w->rel_id + u"]";
}

// Whole floating-point numbers become integers in place: what JsonCopyValue does to a copy.
void MakeWholeNumbersIntegers(LayoutJson* value, int64_t depth) {
  if (value->is_number_float()) {
    const double v = value->get<double>();
    // 3.0 becomes 3 while 2.5 stays as it is. The limit lies below 2^63 (about 9.22e18), beyond
    // which the conversion to int64_t would be undefined; larger values stay floating-point.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e18) *value = int64_t(v);
    return;
  }
  if (!value->is_structured()) return;
  // An array or object at the depth limit is replaced by null, which bounds the recursion. Plain
  // values at that depth have returned above and are kept.
  if (depth >= kLayoutJsonMaxDepth) {
    *value = nullptr;
    return;
  }
  // The iterator's value() works for arrays and objects alike, where key() would throw on an
  // array. Values change in place, so the order of members stays.
  for (auto it = value->begin(); it != value->end(); ++it) MakeWholeNumbersIntegers(&it.value(), depth + 1);
}

// Every member the model holds, from the object; the field id's column from `lookup`.
void ReadMembers(const LayoutJson& object, DbbDesignerWidget* widget, const std::u16string& band,
                 const std::function<std::u16string(const std::u16string&)>& lookup) {
  DbbDesignerWidget& w = *widget;
  if (!LayoutString(object, "id", &w.id)) w.id = u"w_1";
  // The type starts as "field", so an object without a readable type is treated as a field.
  std::u16string type = u"field";
  LayoutString(object, "type", &type);
  LayoutString(object, "field_id", &w.field_id);
  // ReadColumn writes these two only when it finds a key, so they are emptied first.
  w.column.clear();
  w.binding_key.clear();
  ReadColumn(object, &w);
  LayoutString(object, "style_id", &w.style_id);
  // The position and size defaults are those BuildDefaultDesignerLayout gives the first field of a
  // form.
  w.x = NumberOr(object, "x", 180);
  w.y = NumberOr(object, "y", 0);
  w.width = NumberOr(object, "width", 265);
  w.height = NumberOr(object, "height", 24);
  w.label_x = NumberOr(object, "label_x", 16);
  // The default depends on y, which must therefore be read before it: a y of 64 gives a label at
  // 67.
  w.label_y = NumberOr(object, "label_y", w.y + 3);
  w.label_width = NumberOr(object, "label_width", 140);
  w.label_height = NumberOr(object, "label_height", 20);
  w.anchor_left = NumberOr(object, "anchor_left", 1);
  w.anchor_top = NumberOr(object, "anchor_top", 1);
  w.anchor_right = NumberOr(object, "anchor_right", 0);
  w.anchor_bottom = NumberOr(object, "anchor_bottom", 0);
  LayoutString(object, "group_id", &w.group_id);
  w.raw_template = AliasedText(object, "raw_template", "template");
  w.hide_when = AliasedText(object, "hide_when", "hide_when_expr");
  w.tooltip = AliasedText(object, "tooltip", "tooltip_template");
  w.on_validate = AliasedText(object, "on_validate", "on_validate_expr");
  w.on_validate_msg = AliasedText(object, "on_validate_msg", "on_validate_message");
  ReadRules(object, &w);
  w.action_tree = ArrayText(object, "action_tree");
  w.on_enter = ArrayText(object, "on_enter");
  w.on_exit = ArrayText(object, "on_exit");
  w.on_modify = ArrayText(object, "on_modify");
  w.selected = 0;
  w.band = band;
  // The type decides the caption and whether the widget counts as another kind. The members above
  // are read alike for all types.
  if (type == u"portal") {
    w.other_kind = 0;
    w.type = type;
    ReadPortal(object, &w);
  } else if (type != u"field") {
    // A type the designer does not know is kept, not refused: its name goes into both type members
    // and the caption, so "chart" shows as "[Unknown: chart]".
    w.other_kind = 1;
    w.other_type = type;
    w.type = type;
    w.caption = u"[Unknown: " + type + u"]";
  } else {
    w.other_kind = 0;
    w.type = type;
    // The column found through the field id wins over the one named in the object. When the lookup
    // gives nothing, the object's own column stays.
    if (!w.field_id.empty()) {
      std::u16string column = lookup(w.field_id);
      if (!column.empty()) w.column = std::move(column);
    }
    w.caption = w.column.empty() ? u"[Unbound]" : w.column;
  }
}

}  // namespace

// Leaves the object untouched and keeps a deep copy of it. Each field with an id costs a query of
// its own, so this suits single widgets; a whole layout goes through DesignerWidgetFromJsonTaking.
void DesignerWidgetFromJson(const nlohmann::ordered_json& object, DbbDesignerWidget* widget, sqlite3* db,
                            const std::u16string& table, const std::u16string& band) {
  if (!widget) return;
  auto raw = std::make_shared<DesignerRawObject>();
  JsonCopyValue(object, &raw->value);
  // The object is kept in one form only: the text is emptied because DesignerWidgetRawJson prefers
  // the parsed object.
  widget->raw_json.clear();
  widget->raw_object = std::move(raw);
  ReadMembers(object, widget, band, [&](const std::u16string& fieldId) {
    // The empty answer without a database or table makes ReadMembers keep the column named in the
    // object.
    return db && !table.empty() ? FieldIdToColumnName(db, table, fieldId) : std::u16string();
  });
}

void DesignerWidgetFromJsonTaking(nlohmann::ordered_json&& object, DbbDesignerWidget* widget,
                                  const DesignerFieldColumns& columns, const std::u16string& band) {
  if (!widget) return;
  // The members must be read before the object is moved into raw below; afterwards its content is
  // no longer there to read.
  ReadMembers(object, widget, band, [&](const std::u16string& fieldId) {
    const auto it = columns.find(fieldId);
    return it == columns.end() ? std::u16string() : it->second;
  });
  auto raw = std::make_shared<DesignerRawObject>();
  MakeWholeNumbersIntegers(&object, 0);
  raw->value = std::move(object);
  widget->raw_json.clear();
  widget->raw_object = std::move(raw);
}

std::u16string DesignerWidgetRawJson(const DbbDesignerWidget& widget) {
  // The parsed object is turned into text anew on each call, so a caller that needs it repeatedly
  // should hold on to the result.
  return widget.raw_object ? LayoutJsonCompact(widget.raw_object->value) : widget.raw_json;
}

DesignerFieldColumns LoadDesignerFieldColumns(sqlite3* db, const std::u16string& table) {
  DesignerFieldColumns columns;
  if (!db || table.empty()) return columns;
  // The table name is bound as a parameter, so quotes in it cannot alter the statement. Should a
  // field id occur twice, emplace keeps the first row's column.
  DbStatement s(db, u"SELECT field_id, column_name FROM _dbb_fields WHERE table_name = ?;", {table});
  while (s.Row()) columns.emplace(DbColumnText(s.get(), 0), DbColumnText(s.get(), 1));
  return columns;
}

}  // namespace Dbb
