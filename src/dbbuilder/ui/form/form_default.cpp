// The default form; see form_default.h.
#include "dbbuilder/ui/form/form_default.h"

#include <algorithm>
#include <utility>

#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/lookup/table_lookups.h"
#include "dbbuilder/forms/render/render_type.h"
#include "dbbuilder/ui/form/form_controls.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_state.h"
#include "platform/ui/ui_drawing.h"
#include "platform/ui/ui_gadgets.h"
#include "platform/ui/ui_windows.h"

namespace Dbb {

namespace {

constexpr int kFormBack = Ui::Rgb(30, 30, 30);
constexpr int kLabelFront = Ui::Rgb(200, 200, 200);
constexpr int kMarkerFront = Ui::Rgb(230, 70, 70);
constexpr int kFieldFront = Ui::Rgb(225, 225, 225);
constexpr int kFieldBack = Ui::Rgb(38, 38, 38);
constexpr int kHintFront = Ui::Rgb(130, 140, 150);
constexpr int kRowPitch = 32;
constexpr int kControlX = 180, kControlWidth = 265, kControlHeight = 24, kAttachmentHeight = 80;
constexpr int kHintX = 455, kHintMaxWidth = 270;

void Colours(int gadget, int front, int back) {
  if (!Ui::IsGadget(gadget)) return;
  Ui::SetGadgetColor(gadget, Ui::Color_Front, front);
  Ui::SetGadgetColor(gadget, Ui::Color_Back, back);
}

DbbFormField FieldOf(DbbTableSource* source, sqlite3* db, const DbbColumn& c, int64_t number) {
  DbbFormField f;
  f.field_id = c.FieldId;
  if (f.field_id.empty() && db) f.field_id = EnsureFieldId(db, DbbTableSource_TableName(source), c.Name);
  f.column_index = c.Index;
  f.column_name = c.Name;
  f.sql_type = c.DeclType;
  f.label = c.Label.empty() ? c.Name : c.Label;
  f.base_render_type = f.render_type = DBB_ResolveRenderType(DbbTableSource_TableName(source), c.Name, u"",
                                                             c.FieldType, c.DeclType, &f.is_calculation);
  f.display_order = c.FieldOrder;
  f.not_null = c.NotNull;
  f.check_text = c.CheckExpr;
  f.is_foreign_key = c.IsForeignKey;
  f.parent_table = c.FkTable;
  f.parent_column = c.FkColumn;
  f.auto_enter_create = c.AutoEnterCreate;
  f.auto_enter_modify = c.AutoEnterModify;
  f.validation_kind = c.ValidationKind;
  f.validation_params = c.ValidationParams;
  f.validation_message = c.ValidationMessage;
  f.validation_when = c.ValidationWhen;
  f.valid = 1;
  f.tab_index = number + 1;
  if (f.is_foreign_key) {
    f.lookup_display_column = DBB_ChooseDisplayColumn(db, f.parent_table, f.parent_column);
    f.lookup_large = DBB_TableHasManyRows(db, f.parent_table) ? 1 : 0;
  }
  return f;
}

// Fields with a display order first, ascending; those without (0) after them, in column order.
void SortByDisplayOrder(std::vector<DbbFormField>& fields, size_t count) {
  for (size_t i = 0; i + 1 < count; ++i)
    for (size_t j = i + 1; j < count; ++j)
      if (fields[j].display_order >= 1 &&
          (fields[i].display_order == 0 || fields[i].display_order > fields[j].display_order))
        std::swap(fields[i], fields[j]);
}

// The CHECK hint's text and size, measured with the default font; cut with "..." at 270 px.
void MeasureHint(const std::u16string& full, std::u16string* shown, int* width, int* height) {
  *shown = full;
  *width = 260;
  *height = 20;
  const int image = Ui::CreateImage(Ui::Any, 16, 16);
  if (image < 0) return;
  if (Ui::StartDrawingImage(image)) {
    Ui::DrawingFont(-1);
    *height = std::max(Ui::TextHeight(full) + 4, 20);
    if (Ui::TextWidth(full) > kHintMaxWidth) {
      std::u16string rest = full;
      while (!rest.empty() && Ui::TextWidth(rest + u"...") > kHintMaxWidth) rest.pop_back();
      *shown = rest + u"...";
      *width = kHintMaxWidth;
    } else {
      *width = Ui::TextWidth(full) + 12;
    }
    Ui::StopDrawing();
  }
  Ui::FreeImage(image);
}

void MakeControl(DbbForm* form, DbbFormField& f, int64_t index, int top, sqlite3* db) {
  const int window = Ui::GadgetWindow(form->body);
  const std::u16string kind = DbbEffectiveRenderType(f.render_type, f.base_render_type);
  f.x = kControlX;
  f.y = top;
  f.width = kControlWidth;
  f.height = !f.is_foreign_key && kind == u"attachment" ? kAttachmentHeight : kControlHeight;
  f.label_gadget = Ui::TextGadget(Ui::Any, Ui::Place{window, form->body, 16, top + 3, 140, 20}, f.label + u":");
  Colours(f.label_gadget, kLabelFront, kFormBack);
  if (f.not_null) {
    f.required_marker = Ui::TextGadget(Ui::Any, Ui::Place{window, form->body, 158, top + 3, 15, 20}, u"*");
    Colours(f.required_marker, kMarkerFront, kFormBack);
  }
  const Ui::Place at{window, form->body, kControlX, top, kControlWidth, int(f.height)};
  bool canvas = false;
  if (!f.is_foreign_key && kind == u"checkbox") {
    f.gadget = Ui::CheckBoxGadget(Ui::Any, at, u"");
  } else if (!f.is_foreign_key && kind == u"attachment") {
    f.gadget = Ui::CanvasGadget(Ui::Any, at, Ui::Canvas_Keyboard | Ui::Canvas_AcceptDrop);
    canvas = true;
  } else if (!f.is_foreign_key) {
    f.gadget = Ui::StringGadget(Ui::Any, at, u"", f.is_calculation ? Ui::String_ReadOnly : 0);
    Colours(f.gadget, kFieldFront, kFieldBack);
  } else if (!f.lookup_large) {
    f.gadget = Ui::ComboBoxGadget(Ui::Any, at);
    f.option_values.clear();
    const std::vector<DbbLookupRow> rows = DbbLookupComboRows(db, f.parent_table, f.parent_column, f.lookup_display_column);
    for (size_t k = 0; k < rows.size(); ++k) {
      Ui::AddGadgetItem(f.gadget, -1, rows[k].display);
      f.option_values[DBB_IntToText(int64_t(k))] = rows[k].key;
    }
    Ui::SetGadgetState(f.gadget, -1);
  } else {
    const int width = std::max(kControlWidth - 35, 60);
    f.gadget = Ui::StringGadget(Ui::Any, Ui::Place{window, form->body, kControlX, top, width, kControlHeight}, u"");
    Colours(f.gadget, kFieldFront, kFieldBack);
    f.lookup_button =
        Ui::ButtonGadget(Ui::Any, Ui::Place{window, form->body, kControlX + width + 5, top, 30, kControlHeight}, u"...");
  }
  if (!f.check_text.empty()) {
    const std::u16string full = u"CHECK: " + f.check_text;
    std::u16string shown;
    int width = 0, height = 0;
    MeasureHint(full, &shown, &width, &height);
    f.hint_gadget = Ui::TextGadget(Ui::Any, Ui::Place{window, form->body, kHintX, top + 3, width, height}, shown);
    Colours(f.hint_gadget, kHintFront, kFormBack);
    Ui::SetGadgetToolTip(f.hint_gadget, full);
  }
  DbbFormTieControl(form, f.gadget, f.column_index, index, canvas);
  DbbFormTieLookupButton(form, f.lookup_button, f.column_index, index);
}

}  // namespace

int DBB_Form_BuildDefault(DbbForm* form, DbbTableSource* source, sqlite3* db) {
  if (!form) return 0;
  form->from_layout = 0;
  form->canvas_width = form->canvas_height = 0;
  size_t count = 0;
  DbbColumn c;
  for (int64_t i = 0, n = DbbTableSource_ColumnCount(source); i < n && int64_t(count) < kDbbDefaultFormMaxFields; ++i) {
    if (!DbbTableSource_GetColumn(source, i, &c) || c.Hidden) continue;
    DbbFormField f = FieldOf(source, db, c, int64_t(count));
    if (count < form->fields.size())
      form->fields[count] = std::move(f);
    else
      form->fields.push_back(std::move(f));
    ++count;
  }
  SortByDisplayOrder(form->fields, count);
  form->field_count = int64_t(count);
  form->tab_order.clear();
  for (size_t i = 0; i < count; ++i) form->tab_order.push_back(int64_t(i));
  int top = 0;
  if (Ui::IsGadget(form->body)) {
    ++form->filling;
    for (size_t k = 0; k < count; ++k) {
      DbbFormField& f = form->fields[k];
      MakeControl(form, f, int64_t(k), top, db);
      // A control taller than a row (an attachment canvas) pushes the next row below it.
      top += f.height > kControlHeight ? int(f.height) + (kRowPitch - kControlHeight) : kRowPitch;
    }
    --form->filling;
    const int height = top + 16;
    Ui::ResizeGadget(form->body, -1, -1, -1, height);
    form->related_top = height + 45;
    form->related_panel = Ui::ContainerGadget(
        Ui::Any, Ui::Place{Ui::GadgetWindow(form->container), form->container, 16, int(form->related_top) + 8, 700, 200},
        1);
    if (Ui::IsGadget(form->related_panel)) Ui::SetGadgetColor(form->related_panel, Ui::Color_Back, Ui::Rgb(25, 25, 25));
    DBB_Form_BuildRelatedPanel(form);
  }
  if (DbbTableSource_RowCount(source) > 0)
    DBB_Form_LoadRecord(form, 0);
  else
    DBB_Form_UpdateDirtyState(form);
  return 0;
}

int DBB_LookupSearch(sqlite3* db, const std::u16string& table, const std::u16string& keyColumn,
                     const std::u16string& displayColumn, const std::u16string& search, int list) {
  if (!Ui::IsGadget(list)) return 0;
  Ui::ClearGadgetItems(list);
  for (const DbbLookupRow& row : DbbLookupSearchRows(db, table, keyColumn, displayColumn, search))
    Ui::AddGadgetItem(list, -1, row.key + u"\n" + row.display);
  return 0;
}

}  // namespace Dbb
