// Widget triggers, the globals listener and Enter's move to the next field; declared in
// form_later.h.
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/form/edit/form_commit.h"
#include "dbbuilder/ui/form/edit/form_focus.h"
#include "dbbuilder/ui/form/edit/form_readback.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/layout/form_scripts.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace Dbb {

namespace {

// A template because fields and statics are different types that share these three script members.
// The pointer leads into the widget itself, so the caller copies the text before running anything.
template <typename Widget>
const std::u16string* ScriptOfKind(const Widget& w, int kind) {
  switch (kind) {
    case 1:
      return &w.on_enter_js;
    case 2:
      return &w.on_exit_js;
    case 3:
      return &w.on_modify_js;
    default:
      return nullptr;
  }
}

// Answers a position in tab_order, not a field index: with tab_order {2, 0, 1} and field 0's
// gadget active it is 1. The active gadget decides first, then focus_column, and 0 is the answer
// when neither matches.
int64_t PositionInTabOrder(DbbForm* form) {
  const int active = Ui::GetActiveGadget();
  const size_t n = form->tab_order.size();
  for (size_t p = 0; p < n; ++p) {
    const int64_t i = form->tab_order[p];
    if (i >= 0 && i < form->field_count && active >= 0 && form->fields[size_t(i)].gadget == active) return int64_t(p);
  }
  for (size_t p = 0; p < n; ++p) {
    const int64_t i = form->tab_order[p];
    if (i >= 0 && i < form->field_count && form->fields[size_t(i)].column_index == form->focus_column) return int64_t(p);
  }
  return 0;
}

}  // namespace

int DBB_Form_RunWidgetTrigger(DbbForm* form, int64_t fieldIndex, int kind, int64_t staticIndex) {
  // A script can set off further triggers, so the depth is capped. A call refused here answers 0,
  // the same as a script that failed.
  if (!form || form->trigger_depth >= kDbbTriggerDepthLimit) return 0;
  ++form->trigger_depth;
  int64_t result = 1;
  // Copies: a script may rebuild the form and free the widget it came from.
  std::u16string script;
  // A staticIndex of 0 or more rules out the field, even when it is past the end of the statics;
  // no widget script runs then.
  if (staticIndex >= 0) {
    if (staticIndex < int64_t(form->statics.size()))
      if (const std::u16string* s = ScriptOfKind(form->statics[size_t(staticIndex)], kind)) script = *s;
  } else if (fieldIndex >= 0 && fieldIndex < form->field_count && fieldIndex < int64_t(form->fields.size())) {
    if (const std::u16string* s = ScriptOfKind(form->fields[size_t(fieldIndex)], kind)) script = *s;
  }
  // The result starts at 1, so a widget without a script for this kind passes.
  if (!script.empty()) result = DbbFormCallRunner(form, script, 0);
  // The form's own change script runs even when the widget's script answered 0. It can turn the
  // result to 0 but never back to 1.
  if (kind == 3 && !form->on_field_change.empty()) {
    const std::u16string change = form->on_field_change;
    if (!DbbFormCallRunner(form, change, 0)) result = 0;
  }
  --form->trigger_depth;
  return result ? 1 : 0;
}

void DBB_Form_OnGlobalChanged(const std::u16string&, void* data) {
  auto* form = static_cast<DbbForm*>(data);
  if (form && form->source) DBB_Form_EvaluateHideWhen(form);
}

int DBB_Form_AdvanceOnEnter(DbbForm* form) {
  if (!form || form->field_count <= 0 || form->tab_order.empty()) return 0;
  form->focus_in_related = 0;
  const int64_t position = PositionInTabOrder(form);
  const int64_t index = form->tab_order[size_t(position)];
  if (index < 0 || index >= form->field_count) return 0;
  // The field being left is collected while it is still marked as editing; only then is the mark
  // cleared and the focus moved.
  DBB_Form_CollectAndValidate(form, form->fields[size_t(index)].column_index);
  form->fields[size_t(index)].editing = 0;
  // With three entries, positions 0 and 1 just move on; position 2 is the last and goes on to
  // commit the record.
  if (position + 1 < int64_t(form->tab_order.size())) {
    DBB_Form_MoveFocus(form, 0);
    return 0;
  }
  // A failed commit leaves both the record and the focus where they are.
  if (!DBB_Form_CommitRecord(form, nullptr, 1) || !form->source) return 0;
  // On the last row nothing is loaded, yet the focus still returns to the first field in tab
  // order.
  if (form->current_row + 1 < DbbTableSource_RowCount(form->source)) DBB_Form_LoadRecord(form, form->current_row + 1);
  const int64_t first = form->tab_order[0];
  if (first >= 0 && first < form->field_count) DbbFormFocusField(form, &form->fields[size_t(first)]);
  return 0;
}

}  // namespace Dbb
