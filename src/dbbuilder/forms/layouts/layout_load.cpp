// Loading a layout definition into the designer; see layout_load.h.
#include "dbbuilder/forms/layouts/layout_load.h"

#include <initializer_list>
#include <string>
#include <unordered_set>

#include "core/text/text_utf.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/forms/designer/designer_model.h"
#include "dbbuilder/forms/designer/designer_widget_read.h"
#include "dbbuilder/forms/layouts/layout_json.h"

namespace Dbb {

namespace {

// The text of an object whose members the model rewrites stand as null: a save writes over them
// in their places, and the kept text does not repeat what the model holds.
std::u16string KeptWithout(const LayoutJson& object, std::initializer_list<const char*> modelled) {
  LayoutJson copy = LayoutJson::object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool skip = false;
    for (const char* name : modelled) skip = skip || it.key() == name;
    copy[it.key()] = skip ? LayoutJson() : it.value();
  }
  return LayoutJsonCompact(copy);
}

// The widgets are taken out of the parsed text, which the load drops afterwards.
void ReadWidgets(DbbLayoutDesigner* d, LayoutJson& container, const std::u16string& band,
                 const DesignerFieldColumns& columns) {
  if (!container.is_object()) return;
  const auto found = container.find("widgets");
  if (found == container.end() || !found->is_array()) return;
  for (LayoutJson& element : *found) {
    if (!element.is_object()) continue;
    d->widgets.emplace_back();
    DesignerWidgetFromJsonTaking(std::move(element), &d->widgets.back(), columns, band);
  }
}

// A header or footer band: present when an object; its height a number or 40.
bool ReadSideBand(DbbLayoutDesigner* d, LayoutJson& root, const char* name, const std::u16string& band,
                  int64_t* height, std::u16string* raw, const DesignerFieldColumns& columns) {
  const auto found = root.find(name);
  if (found == root.end() || !found->is_object()) return false;
  *height = 40;
  LayoutNumber(*found, "height", height);
  *raw = KeptWithout(*found, {"widgets"});
  ReadWidgets(d, *found, band, columns);
  return true;
}

// Ids are unique afterwards: the first widget with an id keeps it; a widget read without one
// ("w_1" from the reader, no "id" in its object) or repeating an earlier one gets the next
// "w_" + n that no widget uses.
void MakeIdsUnique(DbbLayoutDesigner* d) {
  std::unordered_set<std::u16string> taken, seen;
  std::vector<bool> hasOwnId(d->widgets.size());
  for (size_t i = 0; i < d->widgets.size(); ++i) {
    const DbbDesignerWidget& w = d->widgets[i];
    // The reader gives "w_1" to a widget without an id; only a real "id" member claims it.
    const LayoutJson* id = w.raw_object ? LayoutMember(w.raw_object->value, "id") : nullptr;
    hasOwnId[i] = w.id != u"w_1" || (id && id->is_string());
    if (hasOwnId[i]) taken.insert(w.id);
  }
  int64_t next = 1;
  for (size_t i = 0; i < d->widgets.size(); ++i) {
    DbbDesignerWidget& w = d->widgets[i];
    if (hasOwnId[i] && seen.insert(w.id).second) continue;
    std::u16string id;
    do id = u"w_" + Utf8ToUtf16(std::to_string(next++));
    while (taken.count(id));
    taken.insert(id);
    seen.insert(id);
    w.id = id;
  }
}

}  // namespace

int64_t LoadLayoutJson(DbbLayoutDesigner* d) {
  if (!d || !d->db || d->table_name.empty()) return 0;
  d->error_text.clear();
  d->warning_text.clear();
  const std::u16string text = GetLayoutJson(d->db, d->table_name, d->kind);
  if (text.empty()) return 0;
  LayoutJson root;
  if (!ParseLayoutText(text, &root, &d->error_text)) return 0;
  if (!root.is_object()) {
    d->error_text = u"The stored layout is not a JSON object.";
    return 0;
  }
  // The stored "kind" wins; a definition without one (as older copies of the program and the
  // demo wrote them) is of the kind of its row, the one the designer asked for.
  std::u16string kind = d->kind.empty() ? u"form" : d->kind;
  LayoutString(root, "kind", &kind);
  for (char16_t& c : kind)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  const bool list = kind == u"list";
  d->widgets.clear();
  d->selection_count = 0;
  d->primary_id.clear();
  d->kind = list ? u"list" : u"form";
  d->layout_exists = 1;
  d->raw_root_json =
      list ? KeptWithout(root, {"header_band", "body_band", "footer_band"}) : KeptWithout(root, {"widgets"});
  d->raw_header_json.clear();
  d->raw_body_json.clear();
  d->raw_footer_json.clear();
  const DesignerFieldColumns columns = LoadDesignerFieldColumns(d->db, d->table_name);
  if (list) {
    const auto bodyAt = root.find("body_band");
    LayoutJson* body = bodyAt == root.end() ? nullptr : &*bodyAt;
    if (!body || !body->is_object()) {
      d->error_text = u"List layout missing required body_band";
      return 0;
    }
    int64_t bodyHeight = 32;
    LayoutNumber(*body, "height", &bodyHeight);
    if (bodyHeight < 1) {
      d->error_text = u"List layout requires body_band height > 0";
      return 0;
    }
    d->body_height = bodyHeight;
    d->raw_body_json = KeptWithout(*body, {"widgets"});
    d->has_header = ReadSideBand(d, root, "header_band", u"header", &d->header_height, &d->raw_header_json, columns) ? 1 : 0;
    ReadWidgets(d, *body, u"body", columns);
    d->has_footer = ReadSideBand(d, root, "footer_band", u"footer", &d->footer_height, &d->raw_footer_json, columns) ? 1 : 0;
    if (DesignerGadgetExists(d, d->container) && d->calls.create_band_canvases) d->calls.create_band_canvases(d);
  } else {
    LayoutNumber(root, "width", &d->canvas_width);
    LayoutNumber(root, "height", &d->canvas_height);
    ReadWidgets(d, root, u"form", columns);
  }
  MakeIdsUnique(d);
  return 1;
}

}  // namespace Dbb
