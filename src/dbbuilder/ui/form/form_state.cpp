// State helpers of a live form; see form_state.h.
#include "dbbuilder/ui/form/form_state.h"

#include <algorithm>

#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/render/render_type.h"
#include "dbbuilder/ui/form/attach/attachment_draw.h"
#include "dbbuilder/ui/form/edit/form_readback.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

std::u16string KindOf(const DbbFormField& f) { return DbbEffectiveRenderType(f.render_type, f.base_render_type); }

// The slot pointed to is both cache and result: a font is loaded only while the slot is 0 or its
// font is no longer live, so a style costs one load per form.
int LoadStyleFont(int* kept, int flags) {
  if (!*kept || !Ui::IsFont(*kept)) *kept = Ui::LoadFont(Ui::Any, u"Segoe UI", 9, flags);
  return *kept;
}

// Both field_count and the vector's size bound the walk, as in the other field loops here, so a
// count ahead of the vector reads nothing past its end.
bool IsFieldControl(DbbForm* form, int gadget) {
  for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i)
    if (form->fields[size_t(i)].gadget == gadget) return true;
  return false;
}

}  // namespace

// Gathers the leading run of signs, points and digits, then shortens it from the right until it
// parses. "12-5" is tried as "12-5", "12-" and then "12", which gives 12. Empty text, or text with
// no such run, gives 0.
double DbbLeadingNumber(const std::u16string& text) {
  std::u16string_view t = TrimSpaces(text);
  size_t end = 0;
  while (end < t.size() && (t[end] == u'-' || t[end] == u'+' || t[end] == u'.' || (t[end] >= u'0' && t[end] <= u'9')))
    ++end;
  for (size_t n = end; n > 0; --n) {
    int64_t isInteger = 0, i = 0;
    double d = 0;
    // The separator is fixed to a point because the callers pass stored values, not text typed
    // with the user's own separator.
    if (ParseNumberText(t.substr(0, n), &isInteger, &i, &d, u".")) return isInteger ? double(i) : d;
  }
  return 0;
}

// Reverse lookup in option_values, whose keys are item positions written as text: with "2" mapped
// to "paid", the value "paid" gives 2. A key that is not an integer also gives -1, which as a
// gadget state means nothing selected.
int64_t DbbFormOptionIndexOf(const DbbFormField& field, const std::u16string& value) {
  for (const auto& [key, stored] : field.option_values)
    if (stored == value) {
      int64_t isInteger = 0, i = -1;
      double d = 0;
      return ParseNumberText(key, &isInteger, &i, &d, u".") && isInteger ? i : -1;
    }
  return -1;
}

// The pointer leads into form->fields, so it must not be kept across anything that rebuilds or
// grows that vector.
DbbFormField* DbbFormFieldOfColumn(DbbForm* form, int64_t column) {
  if (!form) return nullptr;
  for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i)
    if (form->fields[size_t(i)].column_index == column) return &form->fields[size_t(i)];
  return nullptr;
}

int DbbFormFocusFieldOfColumn(DbbForm* form, int64_t column) {
  DbbFormField* field = DbbFormFieldOfColumn(form, column);
  if (!field) return -1;
  if (!Ui::IsGadget(field->gadget)) return 0;
  Ui::SetActiveGadget(field->gadget);
  return 1;
}

// Restores one field at most, the first that matches in field order. The control is written by the
// field's kind, since each kind takes its value differently (state, date, item position, drawing
// or text). With no match only the dirty state is recomputed.
void DBB_Form_RevertField(DbbForm* form) {
  if (!form) return;
  DbbFormField* field = nullptr;
  for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i) {
    DbbFormField& f = form->fields[size_t(i)];
    // focus_column is -1 when no column has the focus; the test for >= 0 keeps a field whose own
    // column_index is -1 from matching it.
    if ((form->focus_column >= 0 && f.column_index == form->focus_column) || f.editing) {
      field = &f;
      break;
    }
  }
  if (field) {
    if (Ui::IsGadget(field->gadget)) {
      const std::u16string kind = KindOf(*field);
      // Raised while the code itself writes to the control and lowered after the last branch. It
      // is a counter, so it can nest inside another fill; a return added between the two would
      // leave it raised.
      ++form->filling;
      if (kind == u"checkbox") {
        Ui::SetGadgetState(field->gadget, int64_t(DbbLeadingNumber(field->current_value)) != 0 ? 1 : 0);
      } else if (kind == u"date_picker" || kind == u"datetime_picker") {
        int64_t date = 0;
        // An empty or unreadable value becomes 0, which DBB_Form_CaptureFindRequest also reads as
        // no date.
        if (!ParseIsoDateTime(field->current_value, &date)) date = 0;
        Ui::SetGadgetState(field->gadget, date);
      } else if (kind == u"choice") {
        Ui::SetGadgetState(field->gadget, DbbFormOptionIndexOf(*field, field->current_value));
      } else if (kind == u"attachment" || kind == u"image") {
        // field points into form->fields, so the subtraction gives its index.
        DBB_Form_DrawAttachment(form, int64_t(field - form->fields.data()));
      } else {
        // What the load put there: the value as the user would type it.
        const std::u16string& text = field->control_text;
        const int controlKind = Ui::GadgetKindOf(field->gadget);
        // A foreign key with few parent rows has a combo whose option_values hold the parent keys.
        // It is therefore selected by current_value, the key, and not by the display text. A large
        // one has a text control and takes the other branch.
        if (controlKind == Ui::Gadget_ComboBox && field->is_foreign_key && !field->lookup_large) {
          Ui::SetGadgetState(field->gadget, DbbFormOptionIndexOf(*field, field->current_value));
        } else {
          Ui::SetGadgetText(field->gadget, text);
          if (controlKind == Ui::Gadget_String) Ui::GadgetEditRequest(field->gadget, Ui::EditRequest_SelectAll);
          if (controlKind == Ui::Gadget_Editor) Ui::SetEditorSelection(field->gadget, 0, -1);
        }
      }
      --form->filling;
    }
    // Cleared even when the field has no live control, and before the dirty state is recomputed,
    // so that step sees the edit as ended.
    field->editing = 0;
  }
  DBB_Form_UpdateDirtyState(form);
}

// The answer is left in form->dirty, also when the label does not exist; the return value is 0 in
// either case.
int DBB_Form_UpdateDirtyState(DbbForm* form) {
  if (!form) return 0;
  const int64_t dirty = DbbFormHasUnsavedEdits(form) ? 1 : 0;
  form->dirty = dirty;
  if (Ui::IsGadget(form->dirty_label)) Ui::HideGadget(form->dirty_label, dirty == 0);
  return 0;
}

int DBB_Form_StyleFont(DbbForm* form, int bold, int italic) {
  if (!form || (!bold && !italic)) return -1;
  if (bold && italic) return LoadStyleFont(&form->font_bold_italic, Ui::Font_Bold | Ui::Font_Italic);
  if (bold) return LoadStyleFont(&form->font_bold, Ui::Font_Bold);
  return LoadStyleFont(&form->font_italic, Ui::Font_Italic);
}

// With portals, active_portal alone decides. Otherwise the active gadget does, and
// focus_in_related remembers the answer, so this call can change the form. A gadget on neither
// side leaves the remembered answer standing.
int DBB_Form_FocusInRelated(DbbForm* form) {
  if (!form) return 0;
  if (form->portal_count > 0) return form->active_portal >= 0 ? 1 : 0;
  const int active = Ui::GetActiveGadget();
  if (active < 0) return int(form->focus_in_related);
  // The grid's in-place editor is a gadget apart from the canvas, so it is checked too, but only
  // while Editing is set.
  if (active == form->related_canvas ||
      (form->related_grid && form->related_grid->Editing && active == form->related_grid->EditGadget)) {
    form->focus_in_related = 1;
    return 1;
  }
  if (IsFieldControl(form, active) || active == form->prev_button || active == form->next_button ||
      active == form->save_button || active == form->revert_button || active == form->container || active == form->body) {
    form->focus_in_related = 0;
    return 0;
  }
  return int(form->focus_in_related);
}

// FocusInRelated runs first and refreshes the remembered side, so the switch starts from where the
// focus is now. Pane 1 is the related area, 0 the fields.
int DBB_Form_TogglePane(DbbForm* form) {
  if (!form) return 0;
  DBB_Form_FocusPane(form, DBB_Form_FocusInRelated(form) ? 0 : 1);
  return 0;
}

// The focus side is settled before the grid gets the event. Losing the focus only clears the flag
// and moves nothing.
void DBB_Form_HandleRelatedGridEvent(DbbForm* form, int eventType, int64_t a, int64_t b) {
  if (!form) return;
  if (eventType == Ui::TypeLeftButtonDown || eventType == Ui::TypeRightButtonDown || eventType == Ui::TypeFocus)
    DBB_Form_FocusPane(form, 1);
  else if (eventType == Ui::TypeLostFocus)
    form->focus_in_related = 0;
  if (form->related_grid) HandleGridEvent(form->related_grid, form->related_canvas, eventType, int(a), int(b));
}

// Writes the criterion of each field that has a live control into the current request; a field
// without one leaves its earlier entry as it was.
int DBB_Form_CaptureFindRequest(DbbForm* form) {
  if (!form || !form->find_mode || form->find_requests.empty()) return 0;
  // An index outside the list is pulled to its nearest end: with 3 requests, 5 becomes 2 and -1
  // becomes 0. The list must not be empty here, which the check above ensures.
  const size_t index = size_t(std::clamp<int64_t>(form->find_request_index, 0, int64_t(form->find_requests.size()) - 1));
  auto& request = form->find_requests[index];
  for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i) {
    const DbbFormField& f = form->fields[size_t(i)];
    if (!Ui::IsGadget(f.gadget)) continue;
    const std::u16string kind = KindOf(f);
    auto valueOf = [&](int64_t position, int gadget) {
      auto it = f.option_values.find(DBB_IntToText(position));
      return it != f.option_values.end() ? it->second : Ui::GetGadgetText(gadget);
    };
    std::u16string criterion;
    if (kind == u"checkbox") {
      // An unchecked box gives an empty criterion, not "==0".
      criterion = Ui::GetGadgetState(f.gadget) ? u"==1" : u"";
    } else if (kind == u"date_picker") {
      const int64_t date = Ui::GetGadgetState(f.gadget);
      if (date > 0) criterion = DBB_FormatDateIso(date);
    } else if (kind == u"choice" && (f.display_mode == u"radio_set" || f.display_mode == u"checkbox_set")) {
      // Checked options are joined by commas: options 0 and 2 with values "a" and "c" give
      // "==a,c". A radio set stops at its first hit. With nothing checked the criterion stays
      // empty.
      std::u16string joined;
      for (size_t k = 0; k < f.option_gadgets.size(); ++k) {
        if (!Ui::GetGadgetState(f.option_gadgets[k])) continue;
        if (!joined.empty()) joined += u",";
        joined += valueOf(int64_t(k), f.option_gadgets[k]);
        if (f.display_mode == u"radio_set") break;
      }
      if (!joined.empty()) criterion = u"==" + joined;
    } else if (kind == u"choice") {
      const int64_t selected = Ui::GetGadgetState(f.gadget);
      if (selected >= 0) {
        auto it = f.option_values.find(DBB_IntToText(selected));
        criterion = u"==" + (it != f.option_values.end() ? it->second : Ui::GetGadgetItemText(f.gadget, int(selected)));
      }
    } else {
      criterion = Ui::GetGadgetText(f.gadget);
    }
    // Stored under the column's index and under its name, so a reader can use either; both entries
    // must stay equal. Empty criteria are written too, so clearing a control removes what the
    // request held before.
    request[DBB_IntToText(f.column_index)] = criterion;
    request[f.column_name] = criterion;
  }
  return 0;
}

std::u16string DBB_Form_LayoutKind(DbbForm* form) {
  return !form || form->kind.empty() ? std::u16string(u"form") : form->kind;
}

int64_t DBB_Form_FocusColumn(DbbForm* form) { return form ? form->focus_column : -1; }

int64_t DBB_Form_FindRequestIndex(DbbForm* form) { return form ? form->find_request_index : 0; }

}  // namespace Dbb
