// Field events, focus movement and resizing; see form_focus.h.
#include "dbbuilder/ui/form/edit/form_focus.h"

#include <algorithm>

#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/form/attach/attachment_actions.h"
#include "dbbuilder/ui/form/edit/form_readback.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_state.h"
#include "dbbuilder/ui/form/related/lookup_dialog.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace Dbb {

namespace {

// Decides which control of a form has the keyboard, and fits the controls to the window. Tab
// movement works on positions in tab_order, reads back the field being left, then picks the next
// field, portal or related pane. The choice rests on state shared by these functions: focus_column
// names the current field, active_portal the current portal, and focus_in_related tells which of
// the two counts. Lookup choices take the same read-back path as typed text.
constexpr int kLabelOffset = 164;  // a label sits this far left of its control
constexpr int kMinFieldWidth = 20;

// Giving a control the focus sends focus events that lead back here.
bool g_focusingCurrent = false;

// Maps a tab position to a field, checking both the position and the index stored there. With
// tab_order 2, 0, 1, position 0 gives fields[2]; anything out of range gives null.
DbbFormField* FieldAt(DbbForm* form, int64_t position) {
  if (position < 0 || position >= int64_t(form->tab_order.size())) return nullptr;
  const int64_t index = form->tab_order[size_t(position)];
  if (index < 0 || index >= form->field_count || index >= int64_t(form->fields.size())) return nullptr;
  return &form->fields[size_t(index)];
}

// The index must be valid. The state is written after the focus call, so focus events raised by
// that call cannot overwrite it.
void FocusPortal(DbbForm* form, int64_t index) {
  DbbFormPortal& p = form->portals[size_t(index)];
  if (Ui::IsGadget(p.list_gadget)) Ui::SetActiveGadget(p.list_gadget);
  form->active_portal = index;
  form->focus_in_related = 1;
}

// The first (or last) editable portal after (or before) `from`, -1 none.
int64_t EditablePortal(DbbForm* form, int64_t from, bool backward) {
  const int64_t n = int64_t(form->portals.size());
  // The portal at `from` itself is skipped, so callers pass one step outside the list to search it
  // all: with three portals, 3 backward tries 2, 1, 0 and -1 forward tries 0, 1, 2.
  for (int64_t i = backward ? from - 1 : from + 1; i >= 0 && i < n; i += backward ? -1 : 1)
    if (form->portals[size_t(i)].allow_edit) return i;
  return -1;
}

}  // namespace

void DbbFormFocusField(DbbForm* form, DbbFormField* field) {
  if (!form || !field || !Ui::IsGadget(field->gadget)) return;
  Ui::SetActiveGadget(field->gadget);
  form->focus_column = field->column_index;
  if (!form->find_mode) field->editing = 1;  // a find request's text is no edit of the record
  form->focus_in_related = 0;
  const int kind = Ui::GadgetKindOf(field->gadget);
  if (kind == Ui::Gadget_String) Ui::GadgetEditRequest(field->gadget, Ui::EditRequest_SelectAll);
  if (kind == Ui::Gadget_Editor) Ui::SetEditorSelection(field->gadget, 0, -1);
}

int DbbFormApplyLookupChoice(DbbForm* form, DbbFormField* field, const std::u16string& chosen) {
  if (!form || !field || !Ui::IsGadget(field->gadget)) return 0;
  const std::u16string current = Ui::GetGadgetText(field->gadget);
  // An empty choice counts as no choice, so a lookup cannot clear the field.
  if (chosen.empty() || chosen == current) return 0;
  Ui::SetGadgetText(field->gadget, chosen);
  // Reads the control just filled, so the text has to be set first. The result is not passed on:
  // the function answers 1 even when the value was refused, and the refusal stays in the field's
  // valid and validation_error.
  DBB_Form_CollectAndValidate(form, field->column_index);
  field->editing = 1;
  DBB_Form_UpdateDirtyState(form);
  return 1;
}

void DBB_Form_FieldEvent(DbbForm* form, int gadget, int eventType) {
  // Focus, focus loss and typing of a field control are handled by its own filter.
  if (!form) return;
  if (eventType == Ui::TypeLeftClick)
    for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i) {
      DbbFormField& f = form->fields[size_t(i)];
      // A negative lookup_button means the field has none, and must not match a negative gadget
      // number.
      if (f.lookup_button < 0 || f.lookup_button != gadget) continue;
      const std::u16string current = Ui::IsGadget(f.gadget) ? Ui::GetGadgetText(f.gadget) : std::u16string();
      sqlite3* db = form->source ? DbbTableSource_Database(form->source) : nullptr;
      const std::u16string chosen =
          DBB_LookupDialog(form->window, db, f.parent_table, f.parent_column, f.lookup_display_column, current);
      // The dialog ran its own loop: the form may have lost the field's control meanwhile.
      if (i < int64_t(form->fields.size())) DbbFormApplyLookupChoice(form, &form->fields[size_t(i)], chosen);
      return;
    }
  // Reached by every event that is not a left click on a lookup button; a negative index means the
  // gadget belongs to no attachment field.
  const int64_t attachment = DbbAttachmentFieldOfGadget(form, gadget);
  if (attachment >= 0) DbbFormAttachmentEvent(form, attachment, eventType);
}

// Works in three steps: find the current position, read that field back, then choose the target.
// With three fields and two portals of which only portal 1 allows editing, Tab from position 2
// goes to portal 1 and then to position 0; Shift+Tab from position 0 goes to portal 1 and then to
// position 2.
int DBB_Form_MoveFocus(DbbForm* form, int backward) {
  if (!form || form->field_count <= 0 || form->tab_order.empty()) return 0;
  const int64_t positions = int64_t(form->tab_order.size());
  const int active = Ui::GetActiveGadget();
  int64_t pos = -1;
  for (int64_t i = 0; pos < 0 && i < positions; ++i)
    if (DbbFormField* f = FieldAt(form, i); f && Ui::IsGadget(f->gadget) && f->gadget == active) pos = i;
  // While a field is current, the remembered column wins over the active gadget, which may be a
  // control that is no field's main gadget. If no field has that column, the position found by
  // gadget stays.
  if (pos < 0 || (!form->focus_in_related && form->focus_column >= 0))
    for (int64_t i = 0; i < positions; ++i)
      if (DbbFormField* f = FieldAt(form, i); f && f->column_index == form->focus_column) {
        pos = i;
        break;
      }
  if (pos < 0) pos = 0;
  // The field being left is read back first.
  if (DbbFormField* left = FieldAt(form, pos); left && !form->focus_in_related) {
    DBB_Form_CollectAndValidate(form, left->column_index);
    // The focus moves on even when the value was refused; valid is then 0, which keeps the field
    // counted as holding an unstaged edit.
    left->editing = 0;
  }
  int64_t target = pos;
  int64_t p = -1;
  if (form->focus_in_related) {
    p = DBB_Form_ActivePortal(form);
    // DBB_Form_ActivePortal can answer -1 when the focus is elsewhere; the last portal is then the
    // starting point.
    if (p < 0) p = form->active_portal;
  }
  const int64_t last = positions - 1;
  if (p >= 0 && p < int64_t(form->portals.size())) {
    const int64_t next = EditablePortal(form, p, backward != 0);
    if (next >= 0) {
      FocusPortal(form, next);
      return 1;
    }
    // No editable portal is left in this direction, so the focus returns to the fields: Tab to the
    // first, Shift+Tab to the last.
    target = backward ? last : 0;
    form->active_portal = -1;
    form->focus_in_related = 0;
  } else if (backward) {
    if (target > 0) {
      --target;
    } else if (!form->portals.empty()) {
      const int64_t portal = EditablePortal(form, int64_t(form->portals.size()), true);
      if (portal >= 0) {
        FocusPortal(form, portal);
        return 1;
      }
      target = last;
    } else {
      target = last;
    }
  } else if (target < last) {
    ++target;
  } else if (!form->portals.empty()) {
    const int64_t portal = EditablePortal(form, -1, false);
    if (portal >= 0) {
      FocusPortal(form, portal);
      return 1;
    }
    target = 0;
  } else if (form->related_grid && Ui::IsGadget(form->related_canvas)) {
    // The related pane is reached only by Tab from the last field of a form without portals;
    // Shift+Tab from the first field wraps to the last field instead.
    DBB_Form_FocusPane(form, 1);
    return 1;
  } else {
    target = 0;
  }
  // A tab position without a usable field gives null, which DbbFormFocusField ignores; the result
  // is 1 all the same.
  DbbFormFocusField(form, FieldAt(form, target));
  return 1;
}

int DBB_Form_FocusCurrentField(DbbForm* form) {
  // A nested call through a focus event stops here; without the guard the two could call each
  // other without end.
  if (g_focusingCurrent) return 0;
  if (!form || form->field_count <= 0) return 1;
  g_focusingCurrent = true;
  DbbFormField* field = form->focus_column >= 0 ? DbbFormFieldOfColumn(form, form->focus_column) : nullptr;
  // Covers both no remembered column and a column that no longer has a field on the form.
  if (!field) field = FieldAt(form, 0);
  DbbFormFocusField(form, field);
  g_focusingCurrent = false;
  return 0;
}

// More than a query: finding the focus in a portal also updates active_portal and
// focus_in_related, which DBB_Form_MoveFocus relies on.
int64_t DBB_Form_ActivePortal(DbbForm* form) {
  if (!form || form->portals.empty()) return -1;
  const int focused = Ui::GetActiveGadget();
  for (size_t i = 0; i < form->portals.size(); ++i) {
    const DbbFormPortal& p = form->portals[i];
    // While a cell is being edited, the focus is in the grid's edit gadget and not in the list
    // itself, so both are compared.
    if ((focused >= 0 && focused == p.list_gadget) ||
        (p.grid && p.grid->Editing && focused == int(p.grid->EditGadget))) {
      form->active_portal = int64_t(i);
      form->focus_in_related = 1;
      return int64_t(i);
    }
  }
  // The menu or a button of the window took the focus: the portal stays current.
  if (form->focus_in_related && form->active_portal >= 0 && form->active_portal < int64_t(form->portals.size()))
    return form->active_portal;
  // Reached only when no portal counts as current. Focus on one of the form's own gadgets then
  // ends the related state; focus on anything else leaves it as it was.
  bool formGadget = focused == form->prev_button || focused == form->next_button || focused == form->save_button ||
                    focused == form->revert_button || focused == form->container || focused == form->body;
  for (int64_t i = 0; !formGadget && i < form->field_count && i < int64_t(form->fields.size()); ++i)
    formGadget = focused >= 0 && form->fields[size_t(i)].gadget == focused;
  if (formGadget) form->focus_in_related = 0;
  return -1;
}

void DBB_Form_Resize(DbbForm* form, int width, int height) {
  if (!form) return;
  if (Ui::IsGadget(form->container)) Ui::ResizeGadget(form->container, -1, -1, width, height);
  // With related_top 300 the body is 255 high; with 60 the difference would be 15, so the minimum
  // of 40 applies.
  if (Ui::IsGadget(form->body))
    Ui::ResizeGadget(form->body, -1, -1, width, std::max<int>(int(form->related_top) - 45, 40));
  if (form->from_layout && form->canvas_width > 0) {
    // Measured from the designed width, and applied below to the stored x and width, so repeated
    // resizes do not add up. For a canvas of 800 and a width of 900, dx is 100: a field 200 wide
    // with both anchors becomes 300, and one anchored right only moves from x 500 to 600. At width
    // 600, dx is -200 and the first would shrink to 0, so it stops at 20.
    const int dx = width - int(form->canvas_width);
    for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i) {
      DbbFormField& f = form->fields[size_t(i)];
      if (!Ui::IsGadget(f.gadget)) continue;
      int x = int(f.x), w = int(f.width);
      const bool rightOnly = f.anchor_right && !f.anchor_left;
      if (f.anchor_left && f.anchor_right) w = std::max(int(f.width) + dx, kMinFieldWidth);
      if (rightOnly) x = int(f.x) + dx;
      Ui::ResizeGadget(f.gadget, x, -1, w, -1);
      // The label follows only when its control moved; with x now 600 it goes to 436.
      if (rightOnly && Ui::IsGadget(f.label_gadget)) Ui::ResizeGadget(f.label_gadget, x - kLabelOffset, -1, -1, -1);
    }
  }
  if (Ui::IsGadget(form->related_panel)) {
    // The panel keeps a margin of 16 on each side: width 900 gives 868. Below a width of 232 it
    // stays at 200 and runs past that margin.
    const int pw = std::max(width - 32, 200);
    const int ph = std::max(height - int(form->related_top) - 24, 80);
    Ui::ResizeGadget(form->related_panel, 16, int(form->related_top) + 8, pw, ph);
    if (Ui::IsGadget(form->related_header)) Ui::ResizeGadget(form->related_header, 0, 0, pw, 28);
    if (Ui::IsGadget(form->related_count_label)) Ui::ResizeGadget(form->related_count_label, pw - 130, 5, 120, 20);
    if (Ui::IsGadget(form->related_canvas)) {
      // The canvas fills the panel under the 28 high header, so a panel 276 high leaves it 248.
      Ui::ResizeGadget(form->related_canvas, 0, 28, pw, std::max(ph - 28, 40));
      if (form->related_grid) RefreshGrid(form->related_grid);
    } else if (Ui::IsGadget(form->related_title)) {
      // The title is placed only when there is no canvas, since both would take the same area.
      Ui::ResizeGadget(form->related_title, 20, 30, pw - 40, 24);
    }
  }
  // Portal controls are not resized here; their grids are only refreshed.
  for (DbbFormPortal& p : form->portals)
    if (p.grid) RefreshGrid(p.grid);
}

}  // namespace Dbb
