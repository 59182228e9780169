// Reading a form layout's widget; see layout_widget.h.
#include "dbbuilder/ui/form/layout/layout_widget.h"

#include "core/text/text_utf.h"
#include "dbbuilder/data/lists/value_lists.h"
#include "dbbuilder/forms/layouts/layout_json.h"

namespace Dbb {

namespace {

void ReadNumber(const DbbJson& o, const char* key, int64_t* out) { LayoutNumber(o, key, out); }

// The value passes through an int64_t seeded from *out, and *out is written only when LayoutNumber
// succeeds, so a missing key leaves the caller's default in place.
void ReadNumber(const DbbJson& o, const char* key, int* out) {
  int64_t v = *out;
  if (LayoutNumber(o, key, &v)) *out = int(v);
}

}  // namespace

// With keys {"text", "label"} and an object {"text": 5, "label": "A"} the result is "A", but ""
// with stopAtOther, because the number under "text" then ends the search.
std::u16string DbbLayoutText(const DbbJson& object, std::initializer_list<const char*> keys, bool stopAtOther) {
  if (!object.is_object()) return u"";
  for (const char* key : keys) {
    auto it = object.find(key);
    if (it == object.end()) continue;
    if (it->is_string()) return Utf8ToUtf16(it->get<std::string>());
    if (stopAtOther) return u"";
  }
  return u"";
}

int64_t DbbLayoutFlag(const DbbJson& object, const char* key, int64_t fallback) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  // The number is tested as a double, so 0.5 counts as set instead of being cut to 0 first.
  if (it->is_number()) return it->get<double>() != 0 ? 1 : 0;
  return fallback;
}

DbbLayoutWidget DbbReadLayoutWidget(const DbbJson& o, int64_t index) {
  DbbLayoutWidget w;
  // The widget only borrows the JSON object. It must outlive the widget, since
  // DbbLayoutChoiceOptions reads "options" through this pointer later.
  w.json = &o;
  LayoutString(o, "id", &w.id);
  if (!LayoutString(o, "type", &w.type)) LayoutString(o, "widget_type", &w.type);
  // "type" present with another JSON type: "widget_type" is not consulted and the default stays.
  if (o.contains("type") && !o["type"].is_string()) w.type = u"field";
  LayoutString(o, "field_id", &w.field_id);
  // The default top goes in before "y" is read, so a stored value replaces it: index 3 without a
  // "y" gives 96.
  w.y = 32 * index;
  ReadNumber(o, "x", &w.x);
  ReadNumber(o, "y", &w.y);
  ReadNumber(o, "width", &w.width);
  ReadNumber(o, "height", &w.height);
  // This must follow the reading of "y", because the label's default top hangs on the final value:
  // y 200 gives 203, whatever the index.
  w.label_place = DbbFieldLabelPlace{16, int(w.y) + 3, 140, 20};
  ReadNumber(o, "label_x", &w.label_place.x);
  ReadNumber(o, "label_y", &w.label_place.y);
  ReadNumber(o, "label_width", &w.label_place.width);
  ReadNumber(o, "label_height", &w.label_place.height);
  LayoutString(o, "label", &w.label);
  ReadNumber(o, "tab_order", &w.tab_order);
  LayoutString(o, "display_mode", &w.display_mode);
  LayoutString(o, "valuelist_id", &w.valuelist_id);
  if (auto a = o.find("anchors"); a != o.end() && a->is_object()) {
    // Inside the object only booleans count; a number here leaves the side's default, unlike the
    // flat keys read below.
    const std::pair<const char*, int64_t*> sides[] = {
        {"left", &w.anchor_left}, {"top", &w.anchor_top}, {"right", &w.anchor_right}, {"bottom", &w.anchor_bottom}};
    for (const auto& [key, anchor] : sides)
      if (auto m = a->find(key); m != a->end() && m->is_boolean()) *anchor = m->get<bool>() ? 1 : 0;
  }
  // The flat keys win over the object.
  w.anchor_left = DbbLayoutFlag(o, "anchor_left", w.anchor_left);
  // Passing the current value as fallback keeps the object's answer when the flat key is absent or
  // of another type.
  w.anchor_top = DbbLayoutFlag(o, "anchor_top", w.anchor_top);
  w.anchor_right = DbbLayoutFlag(o, "anchor_right", w.anchor_right);
  w.anchor_bottom = DbbLayoutFlag(o, "anchor_bottom", w.anchor_bottom);
  return w;
}

std::vector<DbbFieldOption> DbbLayoutChoiceOptions(const DbbLayoutWidget& w, sqlite3* db) {
  std::vector<DbbFieldOption> options;
  // Naming a value list settles the source: even when it resolves to nothing, the "options" array
  // is not consulted.
  if (!w.valuelist_id.empty()) {
    std::vector<DbbValueListOption> listed;
    ResolveOptions(w.valuelist_id, db, nullptr, &listed);
    for (DbbValueListOption& o : listed) options.push_back({std::move(o.display), std::move(o.value)});
    return options;
  }
  if (!w.json) return options;
  if (auto a = w.json->find("options"); a != w.json->end() && a->is_array())
    for (const DbbJson& e : *a) {
      // An entry that is not a string becomes an empty option instead of being dropped, so option
      // positions still match the array's.
      const std::u16string text = e.is_string() ? Utf8ToUtf16(e.get<std::string>()) : u"";
      options.push_back({text, text});
    }
  return options;
}

}  // namespace Dbb
