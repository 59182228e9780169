// Composing and storing a layout definition; see layout_save.h.
#include "dbbuilder/forms/layouts/layout_save.h"

#include "core/text/text_utf.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/forms/designer/designer_model.h"
#include "dbbuilder/forms/layouts/layout_json.h"
#include "dbbuilder/forms/layouts/layout_json_copy.h"
#include "dbbuilder/forms/layouts/layout_store_job.h"

namespace Dbb {

namespace {

std::string U8(const std::u16string& text) { return Utf16ToUtf8(text); }

// The kept object text as a fresh object to write over; an empty object when the text is empty,
// does not parse or is not an object.
LayoutJson KeptObject(const std::u16string& raw) {
  LayoutJson parsed;
  // Kept text that fails to parse is passed over without a message, since no error string is
  // given.
  if (!raw.empty() && ParseLayoutText(raw, &parsed, nullptr) && parsed.is_object()) {
    LayoutJson copy;
    // The copy also turns whole doubles into integers, so a kept 3.0 is stored as 3.
    JsonCopyValue(parsed, &copy);
    return copy;
  }
  return LayoutJson::object();
}

// An action tree member: a copy of the stored array; nothing when the text is empty or no array.
void WriteTree(LayoutJson* target, const char* name, const std::u16string& text) {
  if (text.empty()) return;
  LayoutJson parsed;
  if (!ParseLayoutText(text, &parsed, nullptr) || !parsed.is_array()) return;
  // The member is created only here, after the checks; asking for it earlier would leave a null
  // member behind when the text is refused.
  JsonCopyValue(parsed, &(*target)[name]);
}

// Splits at commas, trims each part and drops the blank ones: " a, ,b" gives ["a","b"], and an
// empty list gives [].
LayoutJson VisibleColumnsArray(const std::u16string& list) {
  LayoutJson array = LayoutJson::array();
  size_t start = 0;
  // At the end of the text, end is the size and start becomes size + 1, which ends the loop. A
  // trailing comma costs one more pass with an empty part.
  while (start <= list.size()) {
    size_t end = list.find(u',', start);
    if (end == std::u16string::npos) end = list.size();
    std::u16string part = list.substr(start, end - start);
    const size_t first = part.find_first_not_of(u" \t\r\n");
    if (first != std::u16string::npos) {
      const size_t last = part.find_last_not_of(u" \t\r\n");
      array.push_back(U8(part.substr(first, last - first + 1)));
    }
    start = end + 1;
  }
  return array;
}

// The members every widget object gets from the model, whatever it held: the kept copy holds
// null in their places (their order kept) instead of a copy that would be overwritten.
bool AlwaysWritten(const std::string& name) {
  // Each name here must be written by WidgetToJson on every path, or the null put in its place
  // would be stored. Members written only under a condition, such as "band" or "action_tree", are
  // therefore not listed.
  static const char* const kNames[] = {"id",        "type",         "field_id",     "style_id",       "x",
                                       "y",         "width",        "height",       "label_x",        "label_y",
                                       "label_width", "label_height", "anchor_left",  "anchor_top",     "anchor_right",
                                       "anchor_bottom", "group_id",   "raw_template", "hide_when",      "tooltip",
                                       "on_validate", "on_validate_msg", "conditional_format_rules"};
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

// The kept widget object to write over: unmodelled members deep-copied, the always-written ones null.
void CopyKeptWidget(const LayoutJson& kept, LayoutJson* target) {
  *target = LayoutJson::object();
  // Appending straight to the member list skips the key search of operator[]; the keys are already
  // unique, as they come from an object.
  auto& members = target->get_ref<LayoutJson::object_t&>();
  // Room for the kept members and eight more, so that adding a few model members does not move the
  // list.
  members.reserve(kept.size() + 8);
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    members.emplace_back(it.key(), nullptr);
    if (!AlwaysWritten(it.key())) JsonCopyValue(it.value(), &members.back().second);
  }
}

bool IsListBand(const std::u16string& band) { return band == u"header" || band == u"body" || band == u"footer"; }

// One band object over its kept text: "height" and the widgets of the band, in list order.
LayoutJson BandJson(const DbbLayoutDesigner& d, const std::u16string& raw, int64_t height, const std::u16string& band) {
  LayoutJson object = KeptObject(raw);
  object["height"] = height;
  // This reference leads into the object's member list, so no other member may be added to the
  // object while the loop uses it.
  LayoutJson& widgets = object["widgets"] = LayoutJson::array();
  for (const DbbDesignerWidget& w : d.widgets) {
    if (DesignerWidgetBand(w) != band) continue;
    // The widget is built in place inside the array, and the pointer to it is used before the next
    // push_back.
    widgets.push_back(LayoutJson::object());
    WidgetToJson(&widgets.back(), w);
  }
  return object;
}

// Lets a band be written although its flag is off, so that widgets assigned to it are not left out
// of the stored text.
bool AnyWidgetInBand(const DbbLayoutDesigner& d, const char16_t* band) {
  for (const DbbDesignerWidget& w : d.widgets)
    if (w.band == band) return true;
  return false;
}

// The bounds warning of a list layout: the last widget whose vertical extent leaves its band.
void CheckBandBounds(DbbLayoutDesigner* d) {
  for (const DbbDesignerWidget& w : d->widgets) {
    const std::u16string& band = DesignerWidgetBand(w);
    // Any band other than header and footer is measured against the body height.
    const int64_t height = band == u"header" ? d->header_height : band == u"footer" ? d->footer_height : d->body_height;
    // In a band of height 32, a widget at y 12 with height 20 ends at 32 and fits; at y 13 it ends
    // at 33 and warns. The warning does not stop the save.
    if (w.y < 0 || w.y + w.height > height)
      d->warning_text = u"Warning: Widget '" + w.id + u"' exceeds band bounds in band '" + band + u"'.";
  }
}

// The list layout's bands over the kept root; a band the model does not write is removed.
void ComposeList(const DbbLayoutDesigner& d, LayoutJson* root) {
  if (d.has_header || AnyWidgetInBand(d, u"header"))
    (*root)["header_band"] = BandJson(d, d.raw_header_json, d.header_height, u"header");
  else
    root->erase("header_band");
  (*root)["body_band"] = BandJson(d, d.raw_body_json, d.body_height, u"body");
  if (d.has_footer || AnyWidgetInBand(d, u"footer"))
    (*root)["footer_band"] = BandJson(d, d.raw_footer_json, d.footer_height, u"footer");
  else
    root->erase("footer_band");
}

void ComposeForm(const DbbLayoutDesigner& d, LayoutJson* root) {
  (*root)["width"] = d.canvas_width;
  (*root)["height"] = d.canvas_height;
  // Assigning to a member the kept root already has leaves it in its old position, so the member
  // order survives a save.
  LayoutJson& widgets = (*root)["widgets"] = LayoutJson::array();
  for (const DbbDesignerWidget& w : d.widgets) {
    widgets.push_back(LayoutJson::object());
    WidgetToJson(&widgets.back(), w);
  }
}

}  // namespace

// The kept object is laid down first and the model's values are written over it, so members the
// model does not know survive a load and a save. The reverse order would put old values over new
// ones.
void WidgetToJson(nlohmann::ordered_json* target, const DbbDesignerWidget& w) {
  if (!target) return;
  LayoutJson& o = *target;
  // The already parsed object is preferred; the kept text is parsed only when there is none.
  if (w.raw_object && w.raw_object->value.is_object())
    CopyKeptWidget(w.raw_object->value, &o);
  else
    CopyKeptWidget(KeptObject(w.raw_json), &o);
  o["id"] = U8(w.id);
  // For a widget with other_kind set, the text in other_type is stored in place of type.
  o["type"] = U8(w.other_kind ? w.other_type : w.type);
  o["field_id"] = U8(w.field_id);
  if (w.type == u"field" && !w.column.empty()) {
    // The column goes back under binding_key when there is one. Without it, a widget in a header,
    // body or footer band uses "column_name", and any other uses "column".
    const std::u16string key = !w.binding_key.empty() ? w.binding_key : IsListBand(w.band) ? u"column_name" : u"column";
    o[U8(key)] = U8(w.column);
  }
  if (IsListBand(w.band)) o["band"] = U8(w.band);
  o["style_id"] = U8(w.style_id);
  o["x"] = w.x;
  o["y"] = w.y;
  o["width"] = w.width;
  o["height"] = w.height;
  o["label_x"] = w.label_x;
  o["label_y"] = w.label_y;
  o["label_width"] = w.label_width;
  o["label_height"] = w.label_height;
  o["anchor_left"] = w.anchor_left;
  o["anchor_top"] = w.anchor_top;
  o["anchor_right"] = w.anchor_right;
  o["anchor_bottom"] = w.anchor_bottom;
  o["group_id"] = U8(w.group_id);
  o["raw_template"] = U8(w.raw_template);
  o["hide_when"] = U8(w.hide_when);
  o["tooltip"] = U8(w.tooltip);
  o["on_validate"] = U8(w.on_validate);
  o["on_validate_msg"] = U8(w.on_validate_msg);
  // The rules are rebuilt from the model as a whole. The reference must not be used once further
  // members are added to o, since that can move them.
  LayoutJson& rules = o["conditional_format_rules"] = LayoutJson::array();
  for (const DesignerFormatRule& r : w.conditional_format_rules) {
    LayoutJson rule = LayoutJson::object();
    rule["condition_expr"] = U8(r.condition_expr);
    rule["fill_color"] = r.fill_color;
    rule["text_color"] = r.text_color;
    rule["bold"] = r.bold;
    rule["italic"] = r.italic;
    rules.push_back(std::move(rule));
  }
  WriteTree(&o, "action_tree", w.action_tree);
  WriteTree(&o, "on_enter", w.on_enter);
  WriteTree(&o, "on_exit", w.on_exit);
  WriteTree(&o, "on_modify", w.on_modify);
  // For other widget types, members with these names stay as the kept object had them.
  if (w.type == u"portal") {
    o["rel_id"] = U8(w.rel_id);
    if (!w.visible_columns.empty()) o["visible_columns"] = VisibleColumnsArray(w.visible_columns);
    o["row_height"] = w.row_height;
    o["sort_column"] = U8(w.sort_column);
    o["sort_direction"] = U8(w.sort_direction);
    o["show_header"] = w.show_header;
    o["allow_add"] = w.allow_add;
    o["allow_edit"] = w.allow_edit;
    o["allow_delete"] = w.allow_delete;
  }
}

// False comes without a message when the designer, database or table name is missing, and with
// error_text when a list has a body height below 1. *text is set only on success.
bool ComposeLayoutText(DbbLayoutDesigner* d, std::u16string* text) {
  if (!d || !d->db || d->table_name.empty()) return false;
  d->error_text.clear();
  d->warning_text.clear();
  const bool list = DesignerIsList(*d);
  if (list) {
    if (d->body_height < 1) {
      d->error_text = u"List layout requires a valid body_band with height > 0";
      return false;
    }
    CheckBandBounds(d);
  }
  // Starting from the kept root carries its other members into the new text; version and kind are
  // then set over it.
  LayoutJson root = KeptObject(d->raw_root_json);
  root["version"] = 1;
  root["kind"] = list ? "list" : "form";
  if (list)
    ComposeList(*d, &root);
  else
    ComposeForm(*d, &root);
  *text = LayoutJsonPretty(root);
  return true;
}

// A failure marks the designer dirty again, so the unsaved state shows even if the flag was
// cleared before the outcome was known. Success does not clear the flag; that is left to the
// caller.
void ApplyLayoutStoreOutcome(DbbLayoutDesigner* d, bool stored, const std::u16string& reason) {
  if (stored) {
    d->layout_exists = 1;
    return;
  }
  d->dirty = 1;
  d->error_text = u"The layout could not be stored" + (reason.empty() ? u"." : u": " + reason);
}

int64_t SaveLayout(DbbLayoutDesigner* d) {
  SettleLayoutStore(d);
  std::u16string text;
  if (!ComposeLayoutText(d, &text)) return 0;
  // Filled by the store call and appended to the error: a reason "disk full" ends the message with
  // ": disk full", an empty one with a full stop.
  std::u16string reason;
  const bool stored = SaveDbbLayout(d->db, d->table_name, d->layout_name, d->kind, text, &reason);
  if (stored) d->dirty = 0;
  ApplyLayoutStoreOutcome(d, stored, reason);
  return stored ? 1 : 0;
}

}  // namespace Dbb
