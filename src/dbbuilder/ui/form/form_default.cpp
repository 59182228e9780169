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
#include "dbbuilder/ui/form/layout/field_controls.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

// Builds a form straight from the columns of a table source, without a layout. Visible columns
// become field records, which are sorted by display order and then get their controls row by row.
// The related-records panel goes below the body, and the first record is loaded last, when the
// controls it fills exist. Sorting has to come before the controls, because each control is made
// with its field's index.
constexpr int kRowPitch = 32;
// A 24 pixel control on a 32 pixel row leaves a gap of 8, which taller controls keep too.
constexpr int kControlX = 180, kControlWidth = 265, kControlHeight = 24, kAttachmentHeight = 80;

DbbFormField FieldOf(DbbTableSource* source, sqlite3* db, const DbbColumn& c, int64_t number) {
  DbbFormField f = DbbFormFieldFromColumn(source, db, c, u"");
  // A column without an id gets one through the database; with no database the id stays empty.
  if (f.field_id.empty() && db) f.field_id = EnsureFieldId(db, DbbTableSource_TableName(source), c.Name);
  f.tab_index = number + 1;
  return f;
}

// Fields with a display order first, ascending; those without (0) after them, in column order.
void SortByDisplayOrder(std::vector<DbbFormField>& fields, size_t count) {
  // Orders 0, 2, 1 become 2, 0, 1, then 1, 0, 2 and finally 1, 2, 0: a 0 gives way to any order
  // from 1 up and never moves ahead of one.
  for (size_t i = 0; i + 1 < count; ++i)
    for (size_t j = i + 1; j < count; ++j)
      if (fields[j].display_order >= 1 &&
          (fields[i].display_order == 0 || fields[i].display_order > fields[j].display_order))
        std::swap(fields[i], fields[j]);
}

void MakeControl(DbbForm* form, DbbFormField& f, int64_t index, int top, sqlite3* db) {
  const std::u16string kind = DbbEffectiveRenderType(f.render_type, f.base_render_type);
  f.x = kControlX;
  f.y = top;
  f.width = kControlWidth;
  // A foreign key shows as a lookup, so it keeps the normal height even with the attachment type.
  f.height = !f.is_foreign_key && kind == u"attachment" ? kAttachmentHeight : kControlHeight;
  DbbFieldControlStyle style;
  style.hint_prefix = u"CHECK: ";
  DbbFormMakeFieldControls(form, f, index, DbbFieldLabelPlace{16, top + 3, 140, 20}, style, db, {});
}

}  // namespace

int DBB_Form_BuildDefault(DbbForm* form, DbbTableSource* source, sqlite3* db) {
  if (!form) return 0;
  form->from_layout = 0;
  form->canvas_width = form->canvas_height = 0;
  size_t count = 0;
  DbbColumn c;
  // The limit applies to accepted fields, so hidden columns don't use it up.
  for (int64_t i = 0, n = DbbTableSource_ColumnCount(source); i < n && int64_t(count) < kDbbDefaultFormMaxFields; ++i) {
    if (!DbbTableSource_GetColumn(source, i, &c) || c.Hidden) continue;
    DbbFormField f = FieldOf(source, db, c, int64_t(count));
    // Entries of an earlier build are overwritten whole, which drops their old state. The array
    // never shrinks, so only the first field_count entries are valid.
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
    // While filling is above 0, DBB_FieldControlProc drops text changes, so setting up the
    // controls doesn't count as editing.
    ++form->filling;
    for (size_t k = 0; k < count; ++k) {
      DbbFormField& f = form->fields[k];
      MakeControl(form, f, int64_t(k), top, db);
      // A control taller than a row (an attachment canvas) pushes the next row below it.
      top += f.height > kControlHeight ? int(f.height) + (kRowPitch - kControlHeight) : kRowPitch;
    }
    --form->filling;
    // Three normal rows end at 96, so the body is 112 high, related_top is 157 and the panel
    // starts at 165.
    const int height = top + 16;
    Ui::ResizeGadget(form->body, -1, -1, -1, height);
    form->related_top = height + 45;
    form->related_panel = Ui::ContainerGadget(
        Ui::Any, Ui::Place{Ui::GadgetWindow(form->container), form->container, 16, int(form->related_top) + 8, 700, 200},
        1);
    if (Ui::IsGadget(form->related_panel)) Ui::SetGadgetColor(form->related_panel, Ui::Color_Back, Ui::Rgb(25, 25, 25));
    DBB_Form_BuildRelatedPanel(form);
  }
  // DBB_Form_LoadRecord refreshes the dirty state itself; without rows it would return early, so
  // the refresh is called directly.
  if (DbbTableSource_RowCount(source) > 0)
    DBB_Form_LoadRecord(form, 0);
  else
    DBB_Form_UpdateDirtyState(form);
  return 0;
}

int DBB_LookupSearch(sqlite3* db, const std::u16string& table, const std::u16string& keyColumn,
                     const std::u16string& displayColumn, const std::u16string& search, int list) {
  if (!Ui::IsGadget(list)) return 0;
  // Cleared before the search, so a search without matches leaves an empty list and not the
  // previous rows.
  Ui::ClearGadgetItems(list);
  for (const DbbLookupRow& row : DbbLookupSearchRows(db, table, keyColumn, displayColumn, search))
    Ui::AddGadgetItem(list, -1, row.key + u"\n" + row.display);
  return 0;
}

}  // namespace Dbb
