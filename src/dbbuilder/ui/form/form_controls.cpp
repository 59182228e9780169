// Field controls, their filter and the form's teardown; see form_controls.h.
#include "dbbuilder/ui/form/form_controls.h"

#include <map>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/expr/expr_tree.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/render/render_type.h"
#include "dbbuilder/ui/form/edit/form_commit.h"
#include "dbbuilder/ui/form/edit/form_find.h"
#include "dbbuilder/ui/form/edit/form_focus.h"
#include "dbbuilder/ui/form/edit/form_readback.h"
#include "dbbuilder/ui/form/edit/form_records.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_state.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"

namespace Dbb {

namespace {

// Connects a form's gadgets to its record through gadget properties and event filters. The filter
// finds the form and the column in the gadget's properties, looks up the field, lets the focus,
// typing or key handler act, and passes what was not handled on to DBB_Form_FieldEvent. The tying
// functions set the properties before they install a filter, because the filter depends on them.
// DBB_Form_Clear takes the same steps back: filters and properties go first, then the widgets and
// what the fields own.
constexpr char kFormProp[] = "DBB_Form";
constexpr char kOldProcProp[] = "DBB_OldProc";
constexpr char kColumnProp[] = "DBB_FieldCol";
constexpr char kIndexProp[] = "DBB_FieldIndex";
constexpr char kPortalProp[] = "DBB_PortalIndex";

// The filters the form's containers had before it tied them (they outlive the form's builds).
std::map<int, Ui::GadgetEventFilter>& ContainerPrevious() {
  // Keyed by gadget number. The container's filter keeps its own copy of the previous one, but
  // that copy can't be reached from outside, so UntieContainer takes the filter to restore from
  // here.
  static std::map<int, Ui::GadgetEventFilter> previous;
  return previous;
}

DbbForm* FormOf(int gadget) { return reinterpret_cast<DbbForm*>(Ui::GetGadgetProperty(gadget, kFormProp)); }

// The index comes from pointer distance, so the field must be an element of form->fields and not a
// copy; null gives -1.
int64_t FieldIndexOf(DbbForm* form, const DbbFormField* field) {
  return field ? int64_t(field - form->fields.data()) : -1;
}

// Backspace and Delete come here before the control has changed its text, so the edit is marked
// without looking at the text.
void MarkEdited(DbbForm* form, DbbFormField* field) {
  if (!field || form->find_mode) return;
  field->editing = 1;
  DBB_Form_UpdateDirtyState(form);
}

// The focus column is recorded even when no field belongs to it. Find mode starts no edit, since
// what is typed there is a criterion, but the on-enter trigger (kind 1) still runs.
void FocusIn(DbbForm* form, DbbFormField* field, int64_t column) {
  form->focus_column = column;
  form->focus_in_related = 0;
  if (!field) return;
  if (!form->find_mode) field->editing = 1;
  DBB_Form_RunWidgetTrigger(form, FieldIndexOf(form, field), 1);
}

// The control is read back before the editing flag drops and before the on-exit trigger (kind 2)
// runs, so the script comes after the collected value.
void FocusOut(DbbForm* form, DbbFormField* field, int64_t column) {
  DBB_Form_CollectAndValidate(form, column);
  if (!field) return;
  field->editing = 0;
  DBB_Form_RunWidgetTrigger(form, FieldIndexOf(form, field), 2);
  // An empty serial field of an unsaved record previews its number (a placeholder, not text).
  if (field->auto_enter_create == u"serial" && field->loaded_value.empty() &&
      Ui::GadgetKindOf(field->gadget) == Ui::Gadget_String && TrimBlanks(Ui::GetGadgetText(field->gadget)).empty()) {
    Ui::SetGadgetPlaceholder(field->gadget, DbbTableSource_SerialPreview(form->source, field->column_index));
    field->placeholder_shown = 1;
  }
}

// Changes made while the form fills its own controls are ignored. The placeholder flag drops as
// soon as there is text, in find mode too; the edit mark and the on-modify trigger (kind 3) are
// for real records only.
void Typed(DbbForm* form, DbbFormField* field) {
  if (!field || form->filling) return;
  if (field->placeholder_shown && !Ui::GetGadgetText(field->gadget).empty()) field->placeholder_shown = 0;
  if (form->find_mode) return;
  field->editing = 1;
  DBB_Form_UpdateDirtyState(form);
  DBB_Form_RunWidgetTrigger(form, FieldIndexOf(form, field), 3);
}

// True keeps the key from the control, false lets the control act on it as well.
bool KeyDown(DbbForm* form, DbbFormField* field, int64_t column, const Ui::UiEvent& e) {
  const bool multiline =
      field && DbbEffectiveRenderType(field->render_type, field->base_render_type) == u"multiline_text";
  switch (e.keyCode) {
    case Ui::VK_Back:
    case Ui::VK_Delete:
      MarkEdited(form, field);
      return false;
    case Ui::VK_Tab:
      DBB_Form_MoveFocus(form, (e.modifiers & Ui::ModShift) ? 1 : 0);
      return true;
    case Ui::VK_Return:
      // Tested before Ctrl, so in find mode Ctrl+Enter also runs the find, or goes to the control
      // in a multiline field, and never reaches the commit.
      if (form->find_mode) {
        if (multiline) return false;
        DBB_Form_EndFind(form, 1);
        return true;
      }
      if (e.modifiers & Ui::ModCtrl) {
        // The focus stays in the control on Ctrl+Enter, so FocusOut has not read it back; without
        // this call the commit would miss the text just typed.
        DBB_Form_CollectAndValidate(form, column);
        if (field) field->editing = 0;
        DBB_Form_CommitRecord(form, nullptr, 1);
        return true;
      }
      // Plain Enter belongs to a multiline control. The Ctrl test stands above this line so that
      // such a field can still commit from the keyboard.
      if (multiline) return false;
      DBB_Form_AdvanceOnEnter(form);
      return true;
    case Ui::VK_Escape:
      if (form->find_mode) {
        DBB_Form_EndFind(form, 0);
      } else if (field && Ui::IsGadget(field->gadget) && field->editing) {
        // DBB_Form_RevertField is given only the form, so focus_column has to name this field
        // first.
        form->focus_column = field->column_index;
        DBB_Form_RevertField(form);
      } else {
        DBB_Form_RevertRecord(form);
      }
      return true;
    default:
      return false;
  }
}

// Removing the kOldProcProp mark matters as much as removing the form pointer: while it is
// present, a later tie would not install a filter.
void RemoveFormProperties(int gadget) {
  for (const char* name : {kOldProcProp, kFormProp, kColumnProp, kIndexProp, kPortalProp})
    Ui::RemoveGadgetProperty(gadget, name);
}

// The mark is tested before the properties are removed, as it tells whether a filter was installed
// here. The map entry is erased with it, so a later gadget with the same number can't inherit an
// old filter.
void UntieContainer(int gadget) {
  if (!Ui::IsGadget(gadget)) return;
  if (Ui::HasGadgetProperty(gadget, kOldProcProp)) {
    auto& previous = ContainerPrevious();
    auto it = previous.find(gadget);
    Ui::SetGadgetEventFilter(gadget, it != previous.end() ? it->second : Ui::GadgetEventFilter());
    if (it != previous.end()) previous.erase(it);
  }
  RemoveFormProperties(gadget);
}

// The filter and properties go before the gadget, so events raised while it is being freed don't
// reach the form. The variable becomes -1 in either case, the value for no gadget.
void FreeGadgetOf(int* gadget) {
  if (Ui::IsGadget(*gadget)) {
    Ui::SetGadgetEventFilter(*gadget, {});
    RemoveFormProperties(*gadget);
    Ui::FreeGadget(*gadget);
  }
  *gadget = -1;
}

// The pointer is nulled after the free, so clearing the same field twice frees the expression
// once.
void FreeExpr(Expression** e) {
  if (*e) ExprFree(*e);
  *e = nullptr;
}

void FreeFontOf(int* font) {
  if (*font && Ui::IsFont(*font)) Ui::FreeFont(*font);
  *font = 0;
}

// The field entries are reused by the next build, so scripts, messages and rules left here would
// carry over to another field.
void ClearScripts(DbbFormField& f) {
  FreeExpr(&f.hide_when);
  FreeExpr(&f.on_validate);
  for (std::u16string* s : {&f.hide_when_text, &f.tooltip_template, &f.tooltip_text, &f.on_validate_text,
                            &f.on_validate_message, &f.on_enter, &f.on_enter_js, &f.on_exit, &f.on_exit_js,
                            &f.on_modify, &f.on_modify_js})
    s->clear();
  f.format_rules.clear();
}

}  // namespace

bool DBB_FieldControlProc(int gadget, const Ui::UiEvent& e) {
  DbbForm* form = FormOf(gadget);
  if (!form) return false;
  // A record being loaded sets every control's text: those changes are the form's own, and
  // queueing one event per control per record would only be dropped later.
  if (form->filling && e.type == Ui::TypeChange) return true;
  const int64_t column = Ui::GetGadgetProperty(gadget, kColumnProp);
  // May be null when no field has this column; the handlers called below each test for it.
  DbbFormField* field = DbbFormFieldOfColumn(form, column);
  bool handled = false;
  switch (e.type) {
    case Ui::TypeFocus:
      FocusIn(form, field, column);
      break;
    case Ui::TypeLostFocus:
      FocusOut(form, field, column);
      break;
    case Ui::TypeChange:
      Typed(form, field);
      break;
    case Ui::TypeLeftClick:
      // Of the clicks, only those on a check box count as an edit.
      if (Ui::GadgetKindOf(gadget) == Ui::Gadget_CheckBox) Typed(form, field);
      break;
    case Ui::TypeKeyDown:
      handled = KeyDown(form, field, column, e);
      break;
    default:
      break;
  }
  // Runs after the handler, so the field's flags and triggers are already up to date. A key the
  // form kept for itself is not reported.
  if (!handled) DBB_Form_FieldEvent(form, gadget, e.type);
  return handled;
}

void DbbFormTieControl(DbbForm* form, int gadget, int64_t column, int64_t fieldIndex, bool canvas) {
  if (!form || !Ui::IsGadget(gadget)) return;
  Ui::SetGadgetProperty(gadget, kFormProp, reinterpret_cast<intptr_t>(form));
  Ui::SetGadgetProperty(gadget, kColumnProp, intptr_t(column));
  if (canvas) Ui::SetGadgetProperty(gadget, kIndexProp, intptr_t(fieldIndex));
  // A second tie only refreshes the properties. Installing again would wrap the filter in itself
  // and handle each event twice.
  if (!Ui::HasGadgetProperty(gadget, kOldProcProp)) {
    Ui::GadgetEventFilter previous = Ui::SetGadgetEventFilter(gadget, {});
    // Captures the gadget and not the form: the form is read from the property at each event, so
    // tying the control to another form takes effect without a new filter.
    Ui::SetGadgetEventFilter(gadget, [gadget, previous](const Ui::UiEvent& e) {
      if (DBB_FieldControlProc(gadget, e)) return true;
      return previous ? previous(e) : false;
    });
    Ui::SetGadgetProperty(gadget, kOldProcProp, 1);
  }
  // An index outside the fields, such as -1, still ties the control but sets no field's flag.
  if (fieldIndex >= 0 && fieldIndex < int64_t(form->fields.size())) form->fields[size_t(fieldIndex)].filter_installed = true;
}

void DbbFormTieLookupButton(DbbForm* form, int gadget, int64_t column, int64_t fieldIndex) {
  if (!form || !Ui::IsGadget(gadget)) return;
  Ui::SetGadgetProperty(gadget, kFormProp, reinterpret_cast<intptr_t>(form));
  Ui::SetGadgetProperty(gadget, kColumnProp, intptr_t(column));
  Ui::SetGadgetProperty(gadget, kIndexProp, intptr_t(fieldIndex));
  // This filter holds the form directly and replaces any earlier one, so tying again is harmless
  // and needs no mark. Returning false leaves the button its own handling of the event.
  Ui::SetGadgetEventFilter(gadget, [form, gadget](const Ui::UiEvent& e) {
    DBB_Form_FieldEvent(form, gadget, e.type);
    return false;
  });
}

void DbbFormTieContainer(DbbForm* form, int gadget) {
  if (!form || !Ui::IsGadget(gadget)) return;
  Ui::SetGadgetProperty(gadget, kFormProp, reinterpret_cast<intptr_t>(form));
  if (Ui::HasGadgetProperty(gadget, kOldProcProp)) return;
  Ui::GadgetEventFilter previous = Ui::SetGadgetEventFilter(gadget, {});
  // Kept outside the filter as well, so that UntieContainer can put it back.
  ContainerPrevious()[gadget] = previous;
  Ui::SetGadgetEventFilter(gadget, [gadget, previous](const Ui::UiEvent& e) {
    if (DbbForm* f = FormOf(gadget))
      if (DBB_FormContainerProc(f, gadget, e)) return true;
    return previous ? previous(e) : false;
  });
  Ui::SetGadgetProperty(gadget, kOldProcProp, 1);
}

int DBB_Form_Clear(DbbForm* form) {
  if (!form) return 0;
  // The array may hold entries of an earlier, larger build, so field_count is the bound; the
  // array's size guards against a count that exceeds it.
  const size_t count = size_t(std::min<int64_t>(form->field_count, int64_t(form->fields.size())));
  // Filters and properties first, so that no event of a dying control reaches the form.
  for (size_t i = 0; i < count; ++i) {
    DbbFormField& f = form->fields[i];
    if (Ui::IsGadget(f.gadget)) {
      Ui::SetGadgetEventFilter(f.gadget, {});
      RemoveFormProperties(f.gadget);
    }
    f.filter_installed = false;
  }
  UntieContainer(form->body);
  // The outer container is only untied and gets its earlier filter back; unlike the body, it is
  // not freed here.
  UntieContainer(form->container);
  if (Ui::IsGadget(form->related_canvas)) Ui::RemoveGadgetProperty(form->related_canvas, kFormProp);
  for (size_t i = 0; i < count; ++i) {
    DbbFormField& f = form->fields[i];
    if (f.thumbnail && Ui::IsImage(f.thumbnail)) Ui::FreeImage(f.thumbnail);
    f.thumbnail = 0;
    // Option gadgets are created inside f.gadget, so they go before it.
    for (int& g : f.option_gadgets) FreeGadgetOf(&g);
    f.option_gadgets.clear();
    for (int* g : {&f.gadget, &f.label_gadget, &f.required_marker, &f.hint_gadget, &f.lookup_button}) FreeGadgetOf(g);
  }
  for (int* g : {&form->body, &form->record_label, &form->dirty_label, &form->prev_button, &form->next_button,
                 &form->save_button, &form->revert_button})
    FreeGadgetOf(g);
  if (form->related_grid) FreeGridContext(form->related_grid);
  form->related_grid = nullptr;
  if (form->related_source) DbbTableSource_Free(form->related_source);
  form->related_source = nullptr;
  for (int* g : {&form->related_canvas, &form->related_chooser, &form->related_title, &form->related_count_label,
                 &form->related_header, &form->related_panel})
    FreeGadgetOf(g);
  FreeFontOf(&form->font_bold);
  FreeFontOf(&form->font_italic);
  FreeFontOf(&form->font_bold_italic);
  for (size_t i = 0; i < count; ++i) ClearScripts(form->fields[i]);
  for (DbbFormStatic& s : form->statics) {
    FreeExpr(&s.hide_when);
    s.format_rules.clear();
    FreeGadgetOf(&s.gadget);
  }
  form->statics.clear();
  for (DbbFormPortal& p : form->portals) {
    if (p.grid) FreeGridContext(p.grid);
    if (p.source) DbbTableSource_Free(p.source);
    // Both members can name the same gadget; it is then freed once, through list_gadget.
    if (p.container != p.list_gadget) FreeGadgetOf(&p.container);
    FreeGadgetOf(&p.list_gadget);
  }
  form->portals.clear();
  form->portal_count = 0;
  form->active_portal = -1;
  form->related_links.clear();
  // Set only now, as the loops above work from the count taken at the start. The fields array
  // keeps its entries for the next build.
  form->field_count = 0;
  form->related_link_index = -1;
  form->from_layout = 0;
  form->canvas_width = form->canvas_height = 0;
  for (std::u16string* s : {&form->on_open, &form->on_record_load, &form->on_field_change, &form->on_save,
                            &form->on_delete})
    s->clear();
  return 0;
}

}  // namespace Dbb
