// Reading field controls back and on-validate rules; see form_readback.h.
#include "dbbuilder/ui/form/edit/form_readback.h"

#include "core/text/ascii_text.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/expr/expr_eval.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/render/render_type.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_state.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace Dbb {

namespace {

// The stored value of option position n, else the fallback text.
std::u16string OptionValueOr(const DbbFormField& f, int64_t n, const std::u16string& fallback) {
  auto it = f.option_values.find(DBB_IntToText(n));
  return it != f.option_values.end() ? it->second : fallback;
}

std::u16string ReadChoice(const DbbFormField& f) {
  if (f.display_mode.empty() || f.display_mode == u"dropdown") {
    const int64_t i = Ui::GetGadgetState(f.gadget);
    return i >= 0 ? OptionValueOr(f, i, Ui::GetGadgetItemText(f.gadget, int(i))) : u"";
  }
  const bool radio = f.display_mode == u"radio_set";
  if (!radio && f.display_mode != u"checkbox_set") return u"";
  std::u16string joined;
  for (size_t n = 0; n < f.option_gadgets.size(); ++n) {
    const int g = f.option_gadgets[n];
    if (!Ui::IsGadget(g) || Ui::GetGadgetState(g) != 1) continue;
    const std::u16string item = OptionValueOr(f, int64_t(n), Ui::GetGadgetText(g));
    if (radio) return item;
    if (item.empty()) continue;
    if (!joined.empty()) joined += u",";
    joined += item;
  }
  return joined;
}

// The judgement of a rule's result: 1 passes, 0 fails; a failing text other than "0"/"false"
// is the message.
int JudgeResult(const ExprValue& v, std::u16string* message) {
  switch (v.kind) {
    case Value_Boolean:
    case Value_Integer:
      return v.intValue != 0 ? 1 : 0;
    case Value_Real:
      return v.realValue != 0.0 ? 1 : 0;
    case Value_Text: {
      const std::u16string lower = AsciiLowerCopy(v.text);
      if (lower.empty() || lower == u"1" || lower == u"true") return 1;
      if (lower != u"0" && lower != u"false") *message = v.text;
      return 0;
    }
    default:
      return 1;
  }
}

}  // namespace

std::u16string DbbFormReadBack(const DbbFormField& f) {
  if (!Ui::IsGadget(f.gadget)) return u"";
  const std::u16string kind = DbbEffectiveRenderType(f.render_type, f.base_render_type);
  if (kind == u"checkbox") return Ui::GetGadgetState(f.gadget) ? u"1" : u"0";
  if (kind == u"date_picker" || kind == u"datetime_picker") {
    // State 0 is the picker's "no date"; a date before 1970 is negative and kept.
    const int64_t date = Ui::GetGadgetState(f.gadget);
    if (date == 0) return u"";
    return kind == u"date_picker" ? DBB_FormatDateIso(date) : FormatIsoDateTime(date, 0, 0);
  }
  if (kind == u"choice") return ReadChoice(f);
  if (kind == u"multiline_text") return Ui::GetGadgetText(f.gadget);
  if (kind == u"attachment" || kind == u"image") return f.current_value;
  if (f.is_foreign_key && !f.lookup_large && Ui::GadgetKindOf(f.gadget) == Ui::Gadget_ComboBox) {
    // Text typed into the combo's edit part is not a parent key.
    const int64_t i = Ui::GetGadgetState(f.gadget);
    return i >= 0 ? OptionValueOr(f, i, u"") : u"";
  }
  if (f.placeholder_shown) return u"";
  return Ui::GetGadgetText(f.gadget);
}

void DbbFormNoteLoadedReadBack(DbbForm* form) {
  if (!form) return;
  for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i) {
    DbbFormField& f = form->fields[size_t(i)];
    f.loaded_readback = DbbFormReadBack(f);
    f.staged_since_load = 0;
    f.staged_readback.clear();
  }
}

int DbbFormCheckRule(const DbbFormField& field, const ExprContext* context, std::u16string* message) {
  if (!field.on_validate) return 1;
  ExprValue v;
  if (!ExprEvaluate(field.on_validate, context, &v)) {
    // A rule that cannot be evaluated never blocks the user.
    const std::u16string warning = u"On-validate evaluation warning on field '" + field.column_name + u"': " + v.errorMessage;
    if (field.logged.First(warning)) DbbLog(1, warning);
    return 1;
  }
  std::u16string own;
  if (JudgeResult(v, &own)) return 1;
  if (message) {
    if (!own.empty())
      *message = own;
    else if (!field.on_validate_message.empty())
      *message = field.on_validate_message;
    else
      *message = u"Validation failed for field '" + field.label + u"'.";
  }
  return 0;
}

bool DbbFormFieldHasUnstagedEdit(const DbbFormField& field) {
  // A field left with a refused text is no longer being edited, and still holds it.
  if (!field.editing && field.valid) return false;
  const std::u16string& taken = field.staged_since_load ? field.staged_readback : field.loaded_readback;
  return DbbFormReadBack(field) != taken;
}

bool DbbFormHasUnsavedEdits(const DbbForm* form) {
  if (!form) return false;
  if (form->source && DbbTableSource_RowHasEdits(form->source, form->current_row)) return true;
  if (form->find_mode) return false;  // a find request's text is no edit of the record
  for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i)
    if (DbbFormFieldHasUnstagedEdit(form->fields[size_t(i)])) return true;
  return false;
}

DbbFormField* DbbFormStageTypedFields(DbbForm* form) {
  if (!form || form->find_mode) return nullptr;
  DbbFormField* refused = nullptr;
  for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i) {
    DbbFormField& f = form->fields[size_t(i)];
    if (!DbbFormFieldHasUnstagedEdit(f)) continue;
    DBB_Form_CollectAndValidate(form, f.column_index);
    if (!refused && DbbFormFieldHasUnstagedEdit(f)) refused = &f;
  }
  return refused;
}

int DBB_Form_CollectAndValidate(DbbForm* form, int64_t column) {
  if (!form || !form->source) return 1;
  if (form->find_mode) {
    DBB_Form_CaptureFindRequest(form);
    return 1;
  }
  DbbFormField* field = DbbFormFieldOfColumn(form, column);
  if (!field) return 1;
  const std::u16string value = DbbFormReadBack(*field);
  std::u16string error;
  int ok = 1;
  // An untouched control stages nothing: the record stays as loaded (with what the grid or a
  // script staged), its label hidden. Typed back to the loaded text after an edit, it is staged.
  if (value != field->loaded_readback || field->staged_since_load) {
    ok = DbbTableSource_SetCell(form->source, form->current_row, column, value, &error) ? 1 : 0;
    if (ok) field->staged_readback = value;
    field->staged_since_load = 1;
  }
  field->current_value = value;
  field->valid = ok;
  field->validation_error = error;
  if (ok && field->on_validate) {
    ExprContext* context = ExprNewContext();
    if (context) {
      ExprContextSetRecord(context, form->source, form->current_row);
      ExprContextSetRecordNumber(context, form->current_row + 1);
    }
    std::u16string message;
    if (!DbbFormCheckRule(*field, context, &message)) {
      ok = 0;
      field->valid = 0;
      if (field->validation_error.empty()) field->validation_error = message;
    }
    if (context) ExprFreeContext(context);
  }
  DBB_Form_UpdateDirtyState(form);
  if (ok) DBB_Form_EvaluateHideWhen(form);
  return ok;
}

}  // namespace Dbb
