// Find mode on a form; see form_find.h.
#include "dbbuilder/ui/form/edit/form_find.h"

#include "dbbuilder/data/expr/find_requests.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/render/render_type.h"
#include "dbbuilder/ui/form/edit/form_focus.h"
#include "dbbuilder/ui/form/edit/form_readback.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_state.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace Dbb {

namespace {

// Turns a live form's controls into search criteria and back. Entering blanks the controls and
// opens one empty request; adding a request first captures what the controls hold, because all
// requests share the same controls. Performing captures the current request, builds one where
// clause from the whole list and hands it to the table source, then leaves find mode. Leaving
// empties the request list, so the list has to be used before that step.
constexpr int kCriteriaFront = Ui::Rgb(128, 128, 128);
constexpr int kTextFront = Ui::Rgb(225, 225, 225);

}  // namespace

int DBB_Form_IsFindMode(DbbForm* form) { return form ? int(form->find_mode) : 0; }

int DBB_Form_ClearWidgets(DbbForm* form) {
  if (!form) return 0;
  const int italic = DBB_Form_StyleFont(form, 0, 1);
  // A counter rather than a flag, so clearing inside another fill leaves the outer one still
  // marked when this one ends.
  ++form->filling;
  for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i) {
    DbbFormField& f = form->fields[size_t(i)];
    if (!Ui::IsGadget(f.gadget)) continue;
    const std::u16string kind = DbbEffectiveRenderType(f.render_type, f.base_render_type);
    if (kind == u"checkbox") {
      Ui::SetGadgetState(f.gadget, 0);
    } else if (kind == u"choice" && (f.display_mode.empty() || f.display_mode == u"dropdown")) {
      Ui::SetGadgetState(f.gadget, -1);
    } else if (kind == u"choice") {
      for (int g : f.option_gadgets)
        if (Ui::IsGadget(g)) Ui::SetGadgetState(g, 0);
    } else if (f.is_foreign_key && !f.lookup_large && Ui::GadgetKindOf(f.gadget) == Ui::Gadget_ComboBox) {
      Ui::SetGadgetState(f.gadget, -1);
    } else {
      Ui::SetGadgetPlaceholder(f.gadget, u"");
      // DbbFormReadBack answers an empty text while this flag is set, so a stale flag would hide
      // whatever the user types next.
      f.placeholder_shown = 0;
      Ui::SetGadgetText(f.gadget, u"");
      Ui::SetGadgetColor(f.gadget, Ui::Color_Front, kCriteriaFront);
      if (italic > 0) Ui::SetGadgetFont(f.gadget, italic);
    }
  }
  --form->filling;
  return 0;
}

int DBB_Form_ResetFieldColours(DbbForm* form) {
  if (!form) return 0;
  for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i) {
    const DbbFormField& f = form->fields[size_t(i)];
    if (!Ui::IsGadget(f.gadget)) continue;
    Ui::SetGadgetColor(f.gadget, Ui::Color_Front, kTextFront);
    Ui::SetGadgetFont(f.gadget, -1);
  }
  return 0;
}

namespace {

void FocusFirstField(DbbForm* form) {
  if (form->field_count <= 0 || form->tab_order.empty()) return;
  const int64_t first = form->tab_order.front();
  if (first >= 0 && first < form->field_count && Ui::IsGadget(form->fields[size_t(first)].gadget))
    Ui::SetActiveGadget(form->fields[size_t(first)].gadget);
}

}  // namespace

int DBB_Form_EnterFindMode(DbbForm* form, int fromList) {
  if (!form) return 0;
  if (form->find_mode) return 1;
  form->find_mode = 1;
  form->find_from_list = fromList;
  form->find_requests.assign(1, {});
  form->find_request_index = 0;
  DBB_Form_ClearWidgets(form);
  // Criteria are no edit of the record: a field still marked as edited would have its control
  // compared with the record's loaded text.
  for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i)
    form->fields[size_t(i)].editing = 0;
  FocusFirstField(form);
  DBB_Form_UpdateDirtyState(form);
  return 1;
}

int DBB_Form_NewFindRequest(DbbForm* form) {
  if (!form || !form->find_mode) return 0;
  // Must come before the append and the clearing: the capture goes to the current request and
  // reads the controls. With two requests and index 1, the new one becomes the third, at index 2.
  DBB_Form_CaptureFindRequest(form);
  form->find_requests.emplace_back();
  form->find_request_index = int64_t(form->find_requests.size()) - 1;
  DBB_Form_ClearWidgets(form);
  FocusFirstField(form);
  return 1;
}

int64_t DBB_Form_FindRequestCount(DbbForm* form) { return form ? int64_t(form->find_requests.size()) : 0; }

int DBB_Form_LeaveFindMode(DbbForm* form, int reload) {
  if (!form || !form->find_mode) return 1;
  form->find_mode = 0;
  form->find_requests.clear();
  form->find_request_index = 0;
  DBB_Form_ResetFieldColours(form);
  // Leaving only restores colours and fonts; without the reload the controls still show the
  // criteria.
  if (reload && form->source) DBB_Form_LoadRecord(form, form->current_row);
  return 0;
}

int DBB_Form_PerformFind(DbbForm* form) {
  if (!form || !form->find_mode) return 0;
  DBB_Form_CaptureFindRequest(form);
  std::vector<FindRequest> requests;
  for (const auto& criteria : form->find_requests) requests.push_back(FindRequest{criteria});
  std::u16string where;
  std::vector<SqlParam> params;
  // A missing source, a failed build and an empty clause all end the same way, without touching
  // the found set.
  if (!form->source || !DBB_BuildFindWhereClause(requests, form->source, &where, &params) || where.empty()) {
    // Nothing to find: every record stays found, the same one shown.
    DBB_Form_LeaveFindMode(form, 1);
    return 0;
  }
  DbbTableSource_Find(form->source, where, params);
  // The old position belonged to the previous found set, so the find starts again at its first
  // row.
  form->current_row = 0;
  if (DbbTableSource_IsCounting(form->source)) {
    // The count runs on a worker and its event reaches the window, which loads row 0 then:
    // reading a row now would wait for it here. Meanwhile the controls show no record, and an
    // untouched control stages nothing.
    DBB_Form_ClearWidgets(form);
    // Clearing painted the text controls in the criteria style and leaving restores the normal
    // one, so leaving comes second.
    DBB_Form_LeaveFindMode(form, 0);
    // Makes the blank controls the new baseline. Compared with the previous record's text they
    // would look changed, and moving the focus would stage blanks into row 0.
    DbbFormNoteLoadedReadBack(form);
    DBB_Form_UpdateDirtyState(form);
    return 1;
  }
  DBB_Form_LeaveFindMode(form, 0);
  if (DBB_Form_LoadRecord(form, 0) != 0) DBB_Form_UpdateDirtyState(form);
  return 1;
}

int DBB_Form_EndFind(DbbForm* form, int perform) {
  if (!form || !form->find_mode) return 0;
  // A handler takes over completely, including leaving find mode. The result 1 says that the key
  // was handled, not that a find was applied.
  if (form->find_end_handler) {
    form->find_end_handler(form, perform);
    return 1;
  }
  if (perform) DBB_Form_PerformFind(form);
  else DBB_Form_LeaveFindMode(form, 1);
  return 1;
}

}  // namespace Dbb
