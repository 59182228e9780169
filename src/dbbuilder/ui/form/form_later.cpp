// Form operations of later features, neutral until they land; see form_later.h.
#include "dbbuilder/ui/form/form_later.h"

#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_state.h"
#include "platform/ui/ui_gadgets.h"

namespace Dbb {

int DBB_Form_RunTrigger(DbbForm*, const std::u16string&, const std::u16string&, int64_t) { return 1; }
int DBB_Form_RunWidgetTrigger(DbbForm*, int64_t, int) { return 1; }
void DBB_Form_FieldEvent(DbbForm*, int, int) {}
int DBB_Form_EvaluateHideWhen(DbbForm*) { return 0; }
int DBB_Form_BuildFromLayout(DbbForm*, DbbTableSource*, sqlite3*, const std::u16string&) { return 0; }
int DBB_Form_RefreshPortals(DbbForm*) { return 0; }
int DBB_Form_BuildRelatedPanel(DbbForm*) { return 0; }
bool DBB_FormContainerProc(DbbForm*, int, const Ui::UiEvent&) { return false; }
int DBB_Form_DrawAttachment(DbbForm*, int64_t) { return 0; }
int DBB_Form_CollectAndValidate(DbbForm*, int64_t) { return 1; }
int DBB_Form_AdvanceOnEnter(DbbForm*) { return 0; }
int DBB_Form_PerformFind(DbbForm*) { return 0; }
int DBB_Form_LeaveFindMode(DbbForm*, int) { return 0; }
int DBB_Form_FocusPane(DbbForm*, int) { return 0; }
void DBB_Form_OnGlobalChanged(const std::u16string&, void*) {}

int DBB_Form_CommitRecord(DbbForm* form, int showMessages) {
  if (!form || !form->source) return 1;
  int64_t done = 1;
  if (DbbTableSource_RowHasEdits(form->source, form->current_row)) {
    std::u16string error;
    done = DbbTableSource_Commit(form->source, form->current_row, &error, showMessages, 0, form->window, 0);
  }
  // The fields were read back for the commit: none is being edited any more.
  if (done)
    for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i) form->fields[size_t(i)].editing = 0;
  DBB_Form_UpdateDirtyState(form);
  return done ? 1 : 0;
}

int DBB_Form_RevertRecord(DbbForm* form) {
  if (!form || !form->source) return 0;
  DbbTableSource_RevertRow(form->source, form->current_row);
  if (DBB_Form_LoadRecord(form, form->current_row) != 0) DBB_Form_UpdateDirtyState(form);
  return 0;
}

int DBB_Form_MoveFocus(DbbForm* form, int backwards) {
  if (!form || form->tab_order.empty()) return 0;
  const int64_t n = int64_t(form->tab_order.size());
  int64_t at = -1;
  for (int64_t i = 0; i < n; ++i) {
    const int64_t f = form->tab_order[size_t(i)];
    if (f >= 0 && f < form->field_count && form->fields[size_t(f)].column_index == form->focus_column) at = i;
  }
  for (int64_t step = 1; step <= n; ++step) {
    const int64_t i = at < 0 ? (backwards ? n - step : step - 1) : ((at + (backwards ? -step : step)) % n + n) % n;
    const int64_t f = form->tab_order[size_t(i)];
    if (f < 0 || f >= form->field_count) continue;
    const int gadget = form->fields[size_t(f)].gadget;
    if (Ui::IsGadget(gadget) && Ui::IsGadgetEnabled(gadget) && Ui::IsGadgetVisible(gadget)) {
      Ui::SetActiveGadget(gadget);
      return 1;
    }
  }
  return 0;
}

}  // namespace Dbb
