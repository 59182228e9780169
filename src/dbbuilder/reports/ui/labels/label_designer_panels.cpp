// The Label Designer's settings panel and Widget Inspector; see label_designer_panels.h.
#include "dbbuilder/reports/ui/labels/label_designer_panels.h"

#include <cmath>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "platform/ui/gadgets/ui_scroll_area.h"

namespace Dbb {

namespace {

// The preset list's entries and the template keys they stand for.
constexpr const char16_t* kPresetLabels[] = {u"Avery 5160 (3x10 Address)", u"Avery L7163 (2x7 Shipping)",
                                             u"Avery L7651 (5x13 Mini)", u"Custom Grid"};
// Parallel to kPresetLabels: the entry number indexes both. A new preset needs a line in each, the
// count 4 in DBB_LabelDesigner_CreateSettings and DBB_LabelDesigner_SelectPresetEntry raised, and
// kCustomEntry moved if Custom Grid moves.
constexpr const char16_t* kPresetKeys[] = {u"avery_5160", u"avery_l7163", u"avery_l7651", u"custom"};
// The index of u"custom" in kPresetKeys, also used as the highest entry
// DBB_LabelDesigner_ChoosePreset accepts.
constexpr int kCustomEntry = 3;

constexpr const char16_t* kTypeLabels[] = {u"Static Text", u"Field", u"Rectangle", u"Line", u"Image"};
// Parallel to kTypeLabels: the inspector turns a chosen entry into a name here and searches the
// names to show a widget's type, so both arrays must keep the same order.
constexpr const char16_t* kTypeNames[] = {u"static_text", u"field", u"rect", u"line", u"image"};
constexpr const char16_t* kAlignLabels[] = {u"Left", u"Center", u"Right"};
constexpr const char16_t* kAlignNames[] = {u"left", u"center", u"right"};

// Text that is no number reads 0.
double Number(int gadget) {
  const std::u16string text(TrimBlanks(Ui::GetGadgetText(gadget)));
  const std::optional<double> v = ParseDouble(text);
  // Infinity and NaN are turned into 0 too, so neither gets into widget boxes or the grid through
  // a text field.
  return v && std::isfinite(*v) ? *v : 0.0;
}

// No value means the gadget does not exist, and the caller keeps its old number. A blank or
// unreadable field of an existing gadget gives 0 instead.
std::optional<double> Shown(int gadget) {
  if (gadget < 0) return std::nullopt;
  return Number(gadget);
}

void SetText(LabelDesignerWindow* d, int gadget, const std::u16string& text) {
  DBB_LabelDesigner_ShowText(d, gadget, text);
}

void SetState(LabelDesignerWindow* d, int gadget, int64_t state) { DBB_LabelDesigner_ShowState(d, gadget, state); }

// Items are appended in array order, so an entry number is also the index into the matching key or
// name array. The first entry is selected through SetState, which records it as the window's own
// choice.
int Combo(LabelDesignerWindow* d, int parent, int x, int y, int w, const char16_t* const* labels, int count) {
  const int g = Ui::ComboBoxGadget(Ui::Any, Ui::Place{d->window, parent, x, y, w, 24});
  for (int i = 0; i < count; ++i) Ui::AddGadgetItem(g, -1, labels[i]);
  SetState(d, g, 0);
  return g;
}

int Field(LabelDesignerWindow* d, const Ui::Place& at, const std::u16string& text, int flags = 0) {
  const int g = Ui::StringGadget(Ui::Any, at, text, flags);
  // The gadget is born with this text, so only the record is written; without it
  // DBB_LabelDesigner_UserChanged would report true for the untouched field.
  d->written_text[g] = text;
  return g;
}

// The type list has no entry for these two kinds, so DBB_LabelDesigner_RefreshInspector disables
// the lists for them.
bool TypeListApplies(const ReportWidget& w) { return w.type != kWidgetExpr && w.type != kWidgetAggregate; }

}  // namespace

std::u16string FormatPercent(int percent) { return FormatIntU16(percent) + u"%"; }

void DBB_LabelDesigner_ShowText(LabelDesignerWindow* d, int gadget, const std::u16string& text) {
  if (gadget < 0) return;
  // Recorded before the gadget is set, so the change event this causes finds record and gadget
  // equal and is dropped.
  d->written_text[gadget] = text;
  Ui::SetGadgetText(gadget, text);
}

void DBB_LabelDesigner_ShowState(LabelDesignerWindow* d, int gadget, int64_t state) {
  if (gadget < 0) return;
  d->written_state[gadget] = state;
  Ui::SetGadgetState(gadget, state);
}

// Decides by value, not by who caused the event: after the window wrote "72.00", an event that
// finds "72.00" is its own, and one that finds "72.5" is the user's. A gadget in neither map, such
// as the name field, counts as changed.
bool DBB_LabelDesigner_UserChanged(const LabelDesignerWindow* d, int gadget) {
  if (const auto t = d->written_text.find(gadget); t != d->written_text.end())
    return Ui::GetGadgetText(gadget) != t->second;
  if (const auto s = d->written_state.find(gadget); s != d->written_state.end())
    return Ui::GetGadgetState(gadget) != s->second;
  return true;
}

// Needs the window and the context in place, because it ends by filling the fields from the
// definition. The positions inside the panel are fixed; DBB_LabelDesigner_LayoutGadgets later
// changes only the panel's own size and its scrolled area.
void DBB_LabelDesigner_CreateSettings(LabelDesignerWindow* d) {
  const int window = d->window;
  const int s = d->settings = Ui::ScrollAreaGadget(Ui::Any, Ui::Place{window, -1, 8, 48, 250, 600}, 226, 520, 10);
  const auto at = [window, s](int x, int y, int w, int h) { return Ui::Place{window, s, x, y, w, h}; };
  Ui::TextGadget(Ui::Any, at(10, 10, 230, 20), u"Sheet & Grid Settings", Ui::Text_Center);
  Ui::TextGadget(Ui::Any, at(10, 36, 60, 20), u"Preset:");
  d->preset_list = Combo(d, s, 75, 33, 165, kPresetLabels, 4);
  Ui::TextGadget(Ui::Any, at(10, 70, 70, 20), u"Columns:");
  d->columns_spin = Ui::SpinGadget(Ui::Any, at(85, 68, 60, 22), 1, 20);
  Ui::TextGadget(Ui::Any, at(10, 98, 70, 20), u"Rows:");
  d->rows_spin = Ui::SpinGadget(Ui::Any, at(85, 96, 60, 22), 1, 50);
  // Pairs each caption with the address of the handle it fills, so the loop stores every new field
  // in the right member. Rows are 28 apart from 126, which puts Sheet H at 266, just above the
  // status line at 292.
  const struct {
    const char16_t* caption;
    int* field;
  } rows[] = {{u"Cell Width:", &d->cell_width_field}, {u"Cell Height:", &d->cell_height_field},
              {u"Gutter X:", &d->gutter_x_field},     {u"Gutter Y:", &d->gutter_y_field},
              {u"Sheet W:", &d->sheet_width_field},   {u"Sheet H:", &d->sheet_height_field}};
  int y = 126;
  for (const auto& row : rows) {
    Ui::TextGadget(Ui::Any, at(10, y, 75, 20), row.caption);
    *row.field = Field(d, at(85, y - 2, 75, 22), u"");
    Ui::TextGadget(Ui::Any, at(165, y, 25, 20), u"pt");
    y += 28;
  }
  d->status_line = Ui::TextGadget(Ui::Any, at(10, 292, 230, 28), u"", Ui::Text_Wrap);
  d->apply_grid_button = Ui::ButtonGadget(Ui::Any, at(10, 324, 230, 26), u"Apply Custom Grid");
  Ui::TextGadget(Ui::Any, at(10, 358, 230, 20), u"Add Widget to Cell", Ui::Text_Center);
  d->add_text = Ui::ButtonGadget(Ui::Any, at(10, 382, 110, 26), u"+ Text");
  d->add_field = Ui::ButtonGadget(Ui::Any, at(130, 382, 110, 26), u"+ Field");
  d->add_rect = Ui::ButtonGadget(Ui::Any, at(10, 412, 110, 26), u"+ Rectangle");
  d->add_line = Ui::ButtonGadget(Ui::Any, at(130, 412, 110, 26), u"+ Line");
  d->add_image = Ui::ButtonGadget(Ui::Any, at(10, 442, 230, 26), u"+ Image");
  // Runs after every settings gadget exists. The preset list still stands at entry 0, so the two
  // sheet size fields start disabled.
  DBB_LabelDesigner_FillSettings(d);
  Ui::SetGadgetText(d->status_line, u"");  // empty until the first geometry check
}

// Starts in the state for no selection, with no id and Delete disabled;
// DBB_LabelDesigner_RefreshInspector fills it once a widget is selected.
void DBB_LabelDesigner_CreateInspector(LabelDesignerWindow* d) {
  const int window = d->window;
  const int p = d->inspector = Ui::ContainerGadget(Ui::Any, Ui::Place{window, -1, 762, 48, 230, 600});
  const auto at = [window, p](int x, int y, int w, int h) { return Ui::Place{window, p, x, y, w, h}; };
  Ui::TextGadget(Ui::Any, at(10, 10, 210, 20), u"Widget Inspector", Ui::Text_Center);
  Ui::TextGadget(Ui::Any, at(10, 36, 50, 20), u"ID:");
  // Read-only because the id is how the selected widget is found; DBB_LabelDesigner_InspectorEdit
  // doesn't read this field.
  d->id_field = Field(d, at(65, 34, 155, 22), u"(None)", Ui::String_ReadOnly);
  Ui::TextGadget(Ui::Any, at(10, 64, 50, 20), u"Type:");
  d->type_list = Combo(d, p, 65, 62, 155, kTypeLabels, 5);
  Ui::TextGadget(Ui::Any, at(10, 94, 50, 20), u"X (pt):");
  d->x_field = Field(d, at(65, 92, 60, 22), u"");
  Ui::TextGadget(Ui::Any, at(130, 94, 30, 20), u"Y:");
  d->y_field = Field(d, at(160, 92, 60, 22), u"");
  Ui::TextGadget(Ui::Any, at(10, 122, 50, 20), u"W (pt):");
  d->w_field = Field(d, at(65, 120, 60, 22), u"");
  Ui::TextGadget(Ui::Any, at(130, 122, 30, 20), u"H:");
  d->h_field = Field(d, at(160, 120, 60, 22), u"");
  Ui::TextGadget(Ui::Any, at(10, 150, 50, 20), u"Text:");
  d->text_field = Field(d, at(65, 148, 155, 22), u"");
  Ui::TextGadget(Ui::Any, at(10, 178, 50, 20), u"Column:");
  d->column_field = Field(d, at(65, 176, 155, 22), u"");
  Ui::TextGadget(Ui::Any, at(10, 206, 55, 20), u"Font pt:");
  d->font_field = Field(d, at(65, 204, 60, 22), u"9.0");
  Ui::TextGadget(Ui::Any, at(10, 234, 50, 20), u"Align:");
  d->align_list = Combo(d, p, 65, 232, 155, kAlignLabels, 3);
  d->delete_button = Ui::ButtonGadget(Ui::Any, at(10, 270, 210, 26), u"Delete Widget");
  Ui::DisableGadget(d->delete_button, true);
}

// Reads the gadgets and not the definition, so it also returns numbers typed but not applied yet.
// The sheet state reaches it through the read_fields callback.
LabelGridFields DBB_LabelDesigner_ShownGrid(const LabelDesignerWindow* d) {
  LabelGridFields f;
  if (!d) return f;
  if (d->columns_spin >= 0) f.columns = Ui::GetGadgetState(d->columns_spin);
  if (d->rows_spin >= 0) f.rows = Ui::GetGadgetState(d->rows_spin);
  f.cell_width = Shown(d->cell_width_field);
  f.cell_height = Shown(d->cell_height_field);
  f.gutter_x = Shown(d->gutter_x_field);
  f.gutter_y = Shown(d->gutter_y_field);
  f.sheet_width = Shown(d->sheet_width_field);
  f.sheet_height = Shown(d->sheet_height_field);
  return f;
}

// Every write goes through SetText or SetState, so the change events it queues are not taken for
// user edits.
void DBB_LabelDesigner_FillSettings(LabelDesignerWindow* d) {
  if (!d || !d->c) return;
  const ReportDefinition& def = d->c->definition;
  const ReportLabelGrid& g = def.label_grid;
  // Two decimals are shown, and Apply Custom Grid reads the shown text back: a width of 189.213
  // appears as 189.21 and is applied as 189.21.
  SetText(d, d->cell_width_field, FormatDoubleU16(g.cell_width, 2));
  SetText(d, d->cell_height_field, FormatDoubleU16(g.cell_height, 2));
  SetText(d, d->gutter_x_field, FormatDoubleU16(g.gutter_x, 2));
  SetText(d, d->gutter_y_field, FormatDoubleU16(g.gutter_y, 2));
  SetState(d, d->columns_spin, g.columns);
  SetState(d, d->rows_spin, g.rows);
  SetText(d, d->sheet_width_field, FormatDoubleU16(def.page_setup.width, 2));
  SetText(d, d->sheet_height_field, FormatDoubleU16(def.page_setup.height, 2));
  // Taken from the list and not from the stored preset key, so the list must show the right entry
  // before this runs; OpenStored calls DBB_LabelDesigner_SelectPresetEntry first for that reason.
  const bool custom = Ui::GetGadgetState(d->preset_list) == kCustomEntry;
  Ui::DisableGadget(d->sheet_width_field, !custom);
  Ui::DisableGadget(d->sheet_height_field, !custom);
  // Comes last, when all fields hold the new values, because read_fields reports what the fields
  // show.
  DBB_LabelDesigner_CheckGeometry(d->c);
}

void DBB_LabelDesigner_SelectPresetEntry(LabelDesignerWindow* d) {
  // Letter case in the stored key doesn't matter: u"Avery_5160" selects entry 0, while an unknown
  // or empty key leaves entry 3.
  const std::u16string key = AsciiLowerCopy(d->c->definition.label_grid.preset);
  int entry = kCustomEntry;
  for (int i = 0; i < 4; ++i)
    if (key == kPresetKeys[i]) entry = i;
  SetState(d, d->preset_list, entry);
}

void DBB_LabelDesigner_ChoosePreset(LabelDesignerWindow* d, int entry) {
  // A list without a selection reports a negative entry, which must not index kPresetKeys.
  if (!d || !d->c || entry < 0 || entry > kCustomEntry) return;
  DBB_LabelDesigner_ApplyPreset(d->c, kPresetKeys[entry]);
  // The definition has changed, and the fields still show the old grid until this copies it over.
  DBB_LabelDesigner_FillSettings(d);
}

// Copies the typed grid into the definition. Typing in the cell, gutter, column or row gadgets
// changes nothing by itself; this button is what applies them.
void DBB_LabelDesigner_ApplyCustomGrid(LabelDesignerWindow* d) {
  LabelDesignerContext* c = d ? d->c : nullptr;
  if (!c) return;
  SetState(d, d->preset_list, kCustomEntry);
  // The sheet size is the custom grid's to set, as after choosing the Custom Grid entry.
  Ui::DisableGadget(d->sheet_width_field, false);
  Ui::DisableGadget(d->sheet_height_field, false);
  ReportLabelGrid& g = c->definition.label_grid;
  g.enabled = 1;
  g.preset = u"custom";
  const LabelGridFields f = DBB_LabelDesigner_ShownGrid(d);
  // Each value falls back to the present one only where its gadget doesn't exist.
  g.columns = f.columns.value_or(g.columns);
  g.rows = f.rows.value_or(g.rows);
  g.cell_width = f.cell_width.value_or(g.cell_width);
  g.cell_height = f.cell_height.value_or(g.cell_height);
  g.gutter_x = f.gutter_x.value_or(g.gutter_x);
  g.gutter_y = f.gutter_y.value_or(g.gutter_y);
  // The page keeps its width unless the field holds a number above 0: a cleared field reads 0 and
  // is passed over, 612 is taken.
  if (f.sheet_width.value_or(0) > 0) c->definition.page_setup.width = *f.sheet_width;
  if (f.sheet_height.value_or(0) > 0) c->definition.page_setup.height = *f.sheet_height;
  c->modified = true;
  DBB_LabelDesigner_CheckGeometry(c);
  // A widget that fitted the old cell may stick out of the new one, so clamping needs the new cell
  // size and has to precede the redraw.
  DBB_LabelDesigner_ClampAll(c);
  DBB_LabelDesigner_CenterCell(c);
  DBB_LabelDesigner_Redraw(c);
}

// Shows the selected widget, or blanks the panel when there is none. The sheet state calls it
// through refresh_inspector, and its writes are recorded so they don't return as edits.
void DBB_LabelDesigner_RefreshInspector(LabelDesignerWindow* d) {
  LabelDesignerContext* c = d ? d->c : nullptr;
  if (!c) return;
  if (c->selected_id.empty()) {
    SetText(d, d->id_field, u"(None)");
    for (int g : {d->x_field, d->y_field, d->w_field, d->h_field, d->text_field, d->column_field, d->font_field})
      SetText(d, g, u"");
    Ui::DisableGadget(d->delete_button, true);
    // Lifts the lock an expr or aggregate widget may have left. A choice made now has no effect,
    // as DBB_LabelDesigner_InspectorChoice returns when nothing is selected.
    Ui::DisableGadget(d->type_list, false);
    Ui::DisableGadget(d->align_list, false);
    return;
  }
  const ReportWidget* w = DBB_LabelDesigner_FindWidget(c, c->selected_id);
  if (!w) return;
  SetText(d, d->id_field, w->id);
  SetText(d, d->x_field, FormatDoubleU16(w->x, 2));
  SetText(d, d->y_field, FormatDoubleU16(w->y, 2));
  SetText(d, d->w_field, FormatDoubleU16(w->width, 2));
  SetText(d, d->h_field, FormatDoubleU16(w->height, 2));
  SetText(d, d->text_field, w->label);
  SetText(d, d->column_field, w->column_name);
  SetText(d, d->font_field, FormatDoubleU16(w->font_size, 1));
  const std::u16string type = AsciiLowerCopy(w->type_name);
  // Entry 0 stands for static text and for any type name the list lacks, so the search can begin
  // at 1. This only affects the display; the widget keeps its type.
  int typeEntry = 0;
  for (int i = 1; i < 5; ++i)
    if (type == kTypeNames[i]) typeEntry = i;
  SetState(d, d->type_list, typeEntry);
  const std::u16string align = AsciiLowerCopy(w->align);
  // Anything but center or right, an empty alignment included, shows as Left.
  SetState(d, d->align_list, align == u"center" ? 1 : align == u"right" ? 2 : 0);
  // Expr and aggregate widgets of a stored sheet keep their kind: the lists are not offered.
  Ui::DisableGadget(d->type_list, !TypeListApplies(*w));
  Ui::DisableGadget(d->align_list, !TypeListApplies(*w));
  Ui::DisableGadget(d->delete_button, false);
}

// Takes over all seven fields whichever one was edited, with a blank number field counting as 0.
// It doesn't refresh the inspector itself, so the text under the user's cursor isn't rewritten
// while typing.
void DBB_LabelDesigner_InspectorEdit(LabelDesignerWindow* d) {
  LabelDesignerContext* c = d ? d->c : nullptr;
  // Null without a context or a matching widget; an edit then has nowhere to go and is dropped.
  ReportWidget* w = c ? DBB_LabelDesigner_FindWidget(c, c->selected_id) : nullptr;
  if (!w) return;
  w->x = Number(d->x_field);
  w->y = Number(d->y_field);
  w->width = Number(d->w_field);
  w->height = Number(d->h_field);
  w->font_size = Number(d->font_field);
  w->label = Ui::GetGadgetText(d->text_field);
  w->column_name = Ui::GetGadgetText(d->column_field);
  // Has to follow the new numbers and precede the redraw, so that the clamped box is the one
  // drawn.
  DBB_LabelDesigner_ClampWidget(c, w);
  c->modified = true;
  DBB_LabelDesigner_Redraw(c);
}

void DBB_LabelDesigner_InspectorChoice(LabelDesignerWindow* d, int gadget) {
  LabelDesignerContext* c = d ? d->c : nullptr;
  if (!c || c->selected_id.empty()) return;
  // A negative entry means no line is chosen and is ignored by both tests. Type entry 2 gives
  // u"rect", align entry 2 gives u"right".
  const int64_t entry = Ui::GetGadgetState(gadget);
  if (gadget == d->type_list && entry >= 0 && entry < 5) DBB_LabelDesigner_SetSelectedType(c, kTypeNames[entry]);
  if (gadget == d->align_list && entry >= 0 && entry < 3) DBB_LabelDesigner_SetSelectedAlign(c, kAlignNames[entry]);
}

}  // namespace Dbb
