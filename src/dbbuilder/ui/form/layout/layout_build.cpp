// Building a live form from a stored form layout; declared in form_later.h.
//
// Every widget binds a column of the form's table (by field id, else by its binding, through two
// hash maps) and becomes a field, or else a static widget or a portal. Every expression and
// trigger is compiled here once; the record load, Hide-When and formats only evaluate.
#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/expr/expr_parser.h"
#include "dbbuilder/data/expr/expr_tree.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/formats/conditional_format.h"
#include "dbbuilder/forms/formats/format_color.h"
#include "dbbuilder/forms/layouts/layout_json.h"
#include "dbbuilder/forms/triggers/form_triggers.h"
#include "dbbuilder/ui/form/edit/form_records.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_state.h"
#include "dbbuilder/ui/form/layout/field_controls.h"
#include "dbbuilder/ui/form/layout/layout_statics.h"
#include "dbbuilder/ui/form/layout/layout_widget.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

constexpr int64_t kMaxLayoutFields = 128;

DbbActionTreeCompiler Compiler() {
  if (!G_DbbScriptSlots.compileActionTreeToJS) return {};
  return [](const std::u16string& json, std::u16string* js, std::u16string* error) {
    int64_t failing = -1;
    return G_DbbScriptSlots.compileActionTreeToJS(json, js, error, 0, &failing);
  };
}

// The compiled expression, null for an empty text; a failure logs prefix + the compiler's text.
Expression* Compile(const std::u16string& text, const std::u16string& prefix) {
  if (text.empty()) return nullptr;
  std::u16string error;
  Expression* e = ExprCompile(text, &error);
  if (e && ExprIsOk(e)) return e;
  if (e) {
    if (error.empty()) error = e->error;
    ExprFree(e);
  }
  DbbLog(1, prefix + error);
  return nullptr;
}

DbbFormatRuleList FormatRules(const DbbJson& o, const std::u16string& prefix) {
  DbbFormatRuleList rules;
  auto a = o.find("conditional_format_rules");
  if (a == o.end() || !a->is_array()) return rules;
  for (const DbbJson& r : *a) {
    if (!r.is_object()) continue;
    int64_t bold = 0, italic = 0;
    LayoutNumber(r, "bold", &bold);  // JSON true and false leave the style off
    LayoutNumber(r, "italic", &italic);
    std::u16string error;
    rules.push_back(DbbCompileFormatRule(DbbLayoutText(r, {"condition_expr", "condition"}),
                                         DbbColorMember(r, "fill_color", nullptr, -1),
                                         DbbColorMember(r, "text_color", nullptr, -1), bold ? 1 : 0, italic ? 1 : 0,
                                         &error));
    if (!error.empty()) DbbLog(1, prefix + error);
  }
  return rules;
}

template <typename Widget>
void ReadTriggers(const DbbJson& o, Widget& w, const DbbActionTreeCompiler& compiler) {
  w.on_enter = DBB_Widget_GetTriggerText(&o, "on_enter");
  w.on_enter_js = DBB_Form_CompileTrigger(w.on_enter, compiler);
  w.on_exit = DBB_Widget_GetTriggerText(&o, "on_exit");
  w.on_exit_js = DBB_Form_CompileTrigger(w.on_exit, compiler);
  w.on_modify = DBB_Widget_GetTriggerText(&o, "on_modify");
  w.on_modify_js = DBB_Form_CompileTrigger(w.on_modify, compiler);
}

struct ColumnMaps {
  std::unordered_map<std::u16string, int64_t> byName;  // lower-case name; a later repeat wins
  std::unordered_map<std::u16string, int64_t> byFieldId;
  std::vector<DbbColumn> columns;
};

ColumnMaps MapColumns(DbbTableSource* source) {
  ColumnMaps m;
  DbbColumn c;
  for (int64_t i = 0, n = DbbTableSource_ColumnCount(source); i < n; ++i) {
    if (!DbbTableSource_GetColumn(source, i, &c)) continue;
    m.byName[AsciiLowerCopy(c.Name)] = int64_t(m.columns.size());
    if (!c.FieldId.empty()) m.byFieldId.emplace(c.FieldId, int64_t(m.columns.size()));
    m.columns.push_back(c);
  }
  return m;
}

// The position in maps.columns the widget binds, -1 for none.
int64_t BindColumn(const DbbLayoutWidget& w, const ColumnMaps& maps, sqlite3* db, const std::u16string& table) {
  if (!w.field_id.empty()) {
    if (auto it = maps.byFieldId.find(w.field_id); it != maps.byFieldId.end()) return it->second;
    if (db) {
      const std::u16string name = FieldIdToColumnName(db, table, w.field_id);
      if (auto it = maps.byName.find(AsciiLowerCopy(name)); !name.empty() && it != maps.byName.end()) return it->second;
    }
  }
  std::u16string binding = DbbLayoutText(*w.json, {"binding", "column", "column_name", "field"}, true);
  if (binding.empty()) return -1;
  if (const size_t dot = binding.find(u'.'); dot != std::u16string::npos) {
    const size_t second = binding.find(u'.', dot + 1);
    binding = binding.substr(dot + 1, second == std::u16string::npos ? std::u16string::npos : second - dot - 1);
  }
  auto it = maps.byName.find(AsciiLowerCopy(binding));
  return it == maps.byName.end() ? -1 : it->second;
}

void FillField(DbbForm* form, DbbFormField& f, const DbbLayoutWidget& w, const DbbActionTreeCompiler& compiler) {
  const DbbJson& o = *w.json;
  f.field_id = w.field_id;
  if (!w.label.empty()) f.label = w.label;
  f.display_mode = w.display_mode;
  f.valuelist_id = w.valuelist_id;
  f.tab_index = w.tab_order;
  f.anchor_left = w.anchor_left;
  f.anchor_top = w.anchor_top;
  f.anchor_right = w.anchor_right;
  f.anchor_bottom = w.anchor_bottom;
  f.x = w.x;
  f.y = w.y;
  f.width = w.width;
  f.height = w.height;
  f.hide_when_text = DbbLayoutText(o, {"hide_when", "hide_when_expr"}, true);
  f.hide_when = Compile(f.hide_when_text, u"Hide-When compilation warning on field '" + f.column_name + u"': ");
  f.tooltip_template = DbbLayoutText(o, {"tooltip", "tooltip_template"}, true);
  f.tooltip_text.clear();
  f.on_validate_text = DbbLayoutText(o, {"on_validate", "on_validate_expr"}, true);
  f.on_validate_message = DbbLayoutText(o, {"on_validate_msg", "on_validate_message"}, true);
  f.on_validate = Compile(f.on_validate_text, u"On-validate compilation warning on field '" + f.column_name + u"': ");
  f.format_rules = FormatRules(o, u"Conditional format compilation warning on field: ");
  ReadTriggers(o, f, compiler);
  (void)form;
}

void AddStatic(DbbForm* form, const DbbLayoutWidget& w, const DbbActionTreeCompiler& compiler) {
  const int gadget = DbbFormMakeStaticControl(form, w);
  const DbbJson& o = *w.json;
  DbbFormStatic s;
  s.gadget = gadget;
  s.type = w.type;
  s.template_text = DbbLayoutText(o, {"raw_template", "template"}, true);
  if (!o.contains("raw_template") && !o.contains("template") && w.type == u"static_text" && Ui::IsGadget(gadget))
    s.template_text = Ui::GetGadgetText(gadget);
  s.hide_when_text = DbbLayoutText(o, {"hide_when", "hide_when_expr"}, true);
  s.hide_when = Compile(s.hide_when_text, u"Hide-When compilation warning on static widget: ");
  s.tooltip_template = DbbLayoutText(o, {"tooltip", "tooltip_template"}, true);
  if (!Ui::IsGadget(gadget)) {
    if (s.hide_when) ExprFree(s.hide_when);
    return;
  }
  s.action_tree = DBB_Widget_GetTriggerText(&o, "action_tree");
  s.action_tree_js = DBB_Form_CompileTrigger(s.action_tree, compiler);
  ReadTriggers(o, s, compiler);
  s.format_rules = FormatRules(o, u"Conditional format compilation warning on static widget: ");
  form->statics.push_back(std::move(s));
}

// Positive tab indexes first, by index; then reading order, tops within 5 pixels being one row.
bool ComesAfter(const DbbFormField& p, const DbbFormField& q) {
  if (p.tab_index > 0 && q.tab_index > 0) return p.tab_index > q.tab_index;
  if (p.tab_index > 0) return false;
  if (q.tab_index > 0) return true;
  if (std::llabs(p.y - q.y) > 5) return p.y > q.y;
  return p.x > q.x;
}

void OrderTabs(DbbForm* form) {
  const size_t n = size_t(form->field_count);
  form->tab_order.resize(n);
  for (size_t k = 0; k < n; ++k) form->tab_order[k] = int64_t(k);
  for (size_t p = 0; p + 1 < n; ++p)
    for (size_t q = p + 1; q < n; ++q)
      if (ComesAfter(form->fields[size_t(form->tab_order[p])], form->fields[size_t(form->tab_order[q])]))
        std::swap(form->tab_order[p], form->tab_order[q]);
}

bool IsPortal(const DbbJson& o, bool exact) {
  const std::u16string type = DbbReadLayoutWidget(o, 0).type;
  return exact ? type == u"portal" : AsciiLowerCopy(type) == u"portal";
}

void SetUpRelatedPanel(DbbForm* form) {
  if (form->portal_count == 0) {
    if (Ui::IsGadget(form->related_panel)) return;
    form->related_panel = Ui::ContainerGadget(
        Ui::Any, Ui::Place{Ui::GadgetWindow(form->container), form->container, 16, int(form->related_top) + 8, 700, 200},
        1);
    if (Ui::IsGadget(form->related_panel)) Ui::SetGadgetColor(form->related_panel, Ui::Color_Back, Ui::Rgb(25, 25, 25));
    DBB_Form_BuildRelatedPanel(form);
    return;
  }
  if (Ui::IsGadget(form->related_panel)) Ui::FreeGadget(form->related_panel);
  form->related_panel = -1;
  if (form->related_grid) FreeGridContext(form->related_grid);
  form->related_grid = nullptr;
  if (form->related_source) DbbTableSource_Free(form->related_source);
  form->related_source = nullptr;
}

}  // namespace

int DBB_Form_BuildFromLayout(DbbForm* form, DbbTableSource* source, sqlite3* db, const std::u16string& layoutJson) {
  if (!form) return 0;
  form->from_layout = 1;
  DbbJson root;
  if (!ParseLayoutText(layoutJson, &root, nullptr) || !root.is_object()) return 0;
  const auto widgets = root.find("widgets");
  if (widgets == root.end() || !widgets->is_array()) return 0;
  for (const auto& [key, alias, target] : {std::tuple{"canvas_w", "width", &form->canvas_width},
                                           std::tuple{"canvas_h", "height", &form->canvas_height}}) {
    const char* present = root.contains(key) ? key : root.contains(alias) ? alias : nullptr;
    if (present) LayoutNumber(root, present, target);
  }
  const DbbActionTreeCompiler compiler = Compiler();
  const std::pair<const char*, const char*> formTriggers[] = {{"on_open", "on-open"},
                                                             {"on_record_load", "on-record-load"},
                                                             {"on_field_change", "on-field-change"},
                                                             {"on_save", "on-save"},
                                                             {"on_delete", "on-delete"}};
  std::u16string* stores[] = {&form->on_open, &form->on_record_load, &form->on_field_change, &form->on_save,
                              &form->on_delete};
  for (size_t k = 0; k < 5; ++k)
    *stores[k] = DBB_ResolveFormTrigger(&root, db, form->layout_name, formTriggers[k].first, formTriggers[k].second,
                                        compiler);
  const ColumnMaps maps = MapColumns(source);
  const std::u16string table = DbbTableSource_TableName(source);
  DbbFormReleasePortals(form);
  form->scripts_refused_shown = 0;
  for (const DbbJson& o : *widgets)
    if (o.is_object() && IsPortal(o, true)) form->portal_count = 1;
  int64_t bound = 0, bottom = 0;
  ++form->filling;
  for (size_t i = 0; i < widgets->size(); ++i) {
    const DbbJson& o = (*widgets)[i];
    if (!o.is_object()) continue;
    const DbbLayoutWidget w = DbbReadLayoutWidget(o, int64_t(i));
    bottom = std::max({bottom, w.y + w.height, int64_t(w.label_place.y) + w.label_place.height});
    const int64_t column = BindColumn(w, maps, db, table);
    if (column >= 0 && bound < kMaxLayoutFields) {
      DbbFormField f = DbbFormFieldFromColumn(source, db, maps.columns[size_t(column)], w.type);
      FillField(form, f, w, compiler);
      const size_t n = size_t(bound);
      if (n < form->fields.size())
        form->fields[n] = std::move(f);
      else
        form->fields.push_back(std::move(f));
      DbbFieldControlStyle style;
      style.by_render_type = true;
      DbbFormMakeFieldControls(form, form->fields[n], bound, w.label_place, style, db, DbbLayoutChoiceOptions(w, db));
      ++bound;
    } else if (IsPortal(o, false)) {
      DbbFormMakePortal(form, w, db);
    } else {
      AddStatic(form, w, compiler);
    }
  }
  --form->filling;
  form->field_count = bound;
  OrderTabs(form);
  const int64_t bodyHeight = std::max<int64_t>(bottom + 24, 80);
  if (Ui::IsGadget(form->body)) Ui::ResizeGadget(form->body, -1, -1, -1, int(bodyHeight));
  form->related_top = bodyHeight + 45;
  if (Ui::IsGadget(form->container)) SetUpRelatedPanel(form);
  if (DbbTableSource_RowCount(source) > 0) {
    DBB_Form_LoadRecord(form, 0);
  } else {
    DBB_Form_RefreshPortals(form);
    DBB_Form_UpdateDirtyState(form);
  }
  if (!form->on_open.empty()) DBB_Form_RunTrigger(form, u"on-open", form->on_open, 0);
  return 1;
}

}  // namespace Dbb
