// Reading a list layout into the view: the bands, their widgets and the compiled expressions,
// actions and conditional formats, with this reader's keys, aliases and defaults; see
// list_layout_view.h. The stored text is outside input: it is parsed under the layout limits and
// every number is kept within a range that canvas coordinates can hold.
#include <algorithm>
#include <random>

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/expr_parser.h"
#include "dbbuilder/forms/formats/format_color.h"
#include "dbbuilder/forms/json/widget_json.h"
#include "dbbuilder/forms/layouts/layout_json.h"
#include "dbbuilder/ui/list/list_layout_view.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"

namespace Dbb {

namespace {

// Lengths and positions beyond this are clamped: far outside any canvas, far inside int.
constexpr int64_t kGeometryLimit = 1000000;
// Widgets read per band; a stored text of millions of empty objects would otherwise cost a record
// (and every paint a pass) each. Far beyond any layout a person arranges.
constexpr size_t kMaxBandWidgets = 10000;

const DbbJson* Member(const DbbJson& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The first of the keys that the object has.
const DbbJson* FirstMember(const DbbJson& object, std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    if (const DbbJson* m = Member(object, key)) return m;
  return nullptr;
}

// The text of the first present key when it is a string, else "".
std::u16string TextOf(const DbbJson& object, std::initializer_list<const char*> keys) {
  const DbbJson* m = FirstMember(object, keys);
  return m && m->is_string() ? Utf8ToUtf16(m->get_ref<const std::string&>()) : std::u16string();
}

int64_t Clamped(int64_t v) { return std::clamp(v, -kGeometryLimit, kGeometryLimit); }

// The integer part of the key's number, else the fallback.
int64_t NumberOf(const DbbJson& object, const char* key, int64_t fallback) {
  const DbbJson* m = Member(object, key);
  return m && m->is_number() ? Clamped(LayoutJsonInteger(*m)) : fallback;
}

// A table-qualified binding keeps the part between its first and second ".".
std::u16string ColumnPart(const std::u16string& binding) {
  const size_t dot = binding.find(u'.');
  if (dot == std::u16string::npos) return binding;
  const size_t end = binding.find(u'.', dot + 1);
  return binding.substr(dot + 1, end == std::u16string::npos ? std::u16string::npos : end - dot - 1);
}

std::u16string RandomId() {
  static std::minstd_rand generator{std::random_device{}()};
  return u"w_" + Utf8ToUtf16(std::to_string(std::uniform_int_distribution<int>(0, 99999)(generator)));
}

// The JavaScript of an action value; "" when there is none or it does not compile.
std::u16string CompileAction(const DbbJson* value) {
  if (!value) return u"";
  if (value->is_object())
    if (const DbbJson* inner = Member(*value, "actions")) value = inner;
  std::u16string text;
  if (value->is_string()) {
    text = Utf8ToUtf16(value->get_ref<const std::string&>());
  } else {
    DbbJson copy;
    DBB_CopyJsonValue(*value, &copy);
    text = LayoutJsonCompact(copy);
  }
  if (text.empty() || !G_DbbScriptSlots.compileActionTreeToJS) return u"";
  std::u16string js, error;
  int64_t node = -1;
  return G_DbbScriptSlots.compileActionTreeToJS(text, &js, &error, 0, &node) ? js : std::u16string();
}

void ReadRules(const DbbJson& object, DbbListWidget* w) {
  const DbbJson* rules = FirstMember(object, {"conditional_format_rules", "conditional_formats"});
  if (!rules || !rules->is_array()) return;
  for (const DbbJson& r : *rules) {
    if (!r.is_object()) continue;
    w->Rules.push_back(DbbCompileFormatRule(TextOf(r, {"condition_expr", "condition", "expression"}),
                                            DbbColorMember(r, "fill_color", "fillColor", -1),
                                            DbbColorMember(r, "text_color", "textColor", -1), 0, 0));
  }
}

DbbListWidget ReadWidget(const DbbJson& object, const char16_t* band) {
  DbbListWidget w;
  const DbbJson* id = Member(object, "id");
  w.Id = id && id->is_string() ? Utf8ToUtf16(id->get_ref<const std::string&>()) : RandomId();
  const DbbJson* type = Member(object, "type");
  w.Type = type && type->is_string() ? AsciiLowerCopy(Utf8ToUtf16(type->get_ref<const std::string&>())) : u"text";
  w.Binding = ColumnPart(TextOf(object, {"column_name", "column", "binding", "field"}));
  w.Band = band;
  w.X = NumberOf(object, "x", 0);
  w.Y = NumberOf(object, "y", 0);
  w.Width = NumberOf(object, "width", 120);
  w.Height = NumberOf(object, "height", 24);
  w.Label = TextOf(object, {"label_text", "text", "label"});
  w.LabelX = NumberOf(object, "label_x", w.X);
  w.LabelY = NumberOf(object, "label_y", w.Y);
  w.LabelWidth = NumberOf(object, "label_width", w.Width);
  w.LabelHeight = NumberOf(object, "label_height", w.Height);
  w.Template = TextOf(object, {"raw_template", "template"});
  w.HideWhen = TextOf(object, {"hide_when", "hide_when_expr"});
  if (!w.HideWhen.empty()) {
    ExprPtr compiled(ExprCompile(w.HideWhen));
    if (compiled && ExprIsOk(compiled.get())) w.HideWhenExpr = std::move(compiled);
  }
  w.ActionScript = CompileAction(FirstMember(object, {"action_tree", "actions"}));
  ReadRules(object, &w);
  return w;
}

void ReadWidgets(const DbbJson& band, const char16_t* name, std::vector<DbbListWidget>* out) {
  const DbbJson* widgets = Member(band, "widgets");
  if (!widgets || !widgets->is_array()) return;
  for (const DbbJson& element : *widgets) {
    if (out->size() >= kMaxBandWidgets) break;
    if (element.is_object()) out->push_back(ReadWidget(element, name));
  }
}

// A header or footer band: its flag, its height (a negative number gives 0) and its widgets.
void ReadEdgeBand(const DbbJson& root, const char* key, const char16_t* name, int64_t* has, int64_t* height,
                  std::vector<DbbListWidget>* widgets) {
  const DbbJson* band = Member(root, key);
  if (!band || !band->is_object()) {
    *has = 0;
    *height = 0;
    return;
  }
  *has = 1;
  *height = std::max<int64_t>(NumberOf(*band, "height", 40), 0);
  ReadWidgets(*band, name, widgets);
}

}  // namespace

int DBB_ParseLayout(DbbListLayoutView* view, DbbTableSource* source, sqlite3*, const std::u16string& text) {
  if (!view || TrimBlanks(text).empty()) return 0;
  DbbJson root;
  if (!ParseLayoutText(text, &root, nullptr) || root.is_null()) return 0;
  const int64_t loaded = view->Loaded, shown = view->Shown;
  DBB_ListClearLayout(view);
  view->Loaded = loaded;
  view->Shown = shown;
  view->ScriptsRefusedShown = 0;
  view->Source = source;
  ReadEdgeBand(root, "header_band", u"header", &view->HasHeader, &view->HeaderHeight, &view->HeaderWidgets);
  const DbbJson* body = Member(root, "body_band");
  if (!body || !body->is_object()) return 0;
  const int64_t bodyHeight = NumberOf(*body, "height", 0);
  view->BodyHeight = bodyHeight >= 1 ? bodyHeight : 32;
  view->BodyAction = CompileAction(FirstMember(*body, {"action_tree", "actions"}));
  ReadWidgets(*body, u"body", &view->BodyWidgets);
  ReadEdgeBand(root, "footer_band", u"footer", &view->HasFooter, &view->FooterHeight, &view->FooterWidgets);
  view->Loaded = 1;
  return 1;
}

}  // namespace Dbb
