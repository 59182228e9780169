// Loading a record into a form; see form_load.h.
#include "dbbuilder/ui/form/form_load.h"

#include <algorithm>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/expr/user_locale.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/lists/value_lists.h"
#include "dbbuilder/data/source/field_types.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_open.h"
#include "dbbuilder/forms/render/render_type.h"
#include "dbbuilder/ui/form/edit/form_readback.h"
#include "dbbuilder/ui/form/edit/form_records.h"
#include "dbbuilder/ui/form/attach/attachment_draw.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_state.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "platform/ui/drawing/ui_vector.h"

namespace Dbb {

namespace {

// Moves a record's values from the table source into the form's controls. DBB_Form_LoadRecord
// resets each field's state, and ShowValue picks how to display the value by the effective render
// type; the dirty state, portals, Hide-When and the load trigger follow once all controls are
// filled. The filling counter is raised while controls are set, so that their change events aren't
// taken for typing. The other entry points reload the row after the row count changes, show a
// single value, or attach and reload a file.
constexpr int kTextFront = Ui::Rgb(225, 225, 225);

// Staged values are keyed by rowid and column. Rows without a rowid of 1 or more share the key -1.
bool IsStaged(DbbTableSource* ts, int64_t row, int64_t column) {
  const int64_t rowid = DbbTableSource_RowIdAt(ts, row);
  return ts->StagedValues.count({rowid >= 1 ? rowid : -1, column}) > 0;
}

// Currency and real columns are formatted from the stored value and not from the cell's text.
// Either the field type or the declared type is enough.
bool NeedsStoredValue(const DbbColumn& c) {
  const std::u16string type = AsciiLowerCopy(c.FieldType);
  return type == u"currency" || DbbIsRealFieldType(type) || DbbDeclTypeIsReal(c.DeclType);
}

// control_text is always updated, but the gadget is written only when its text differs.
void SetText(DbbFormField& f, const std::u16string& text) {
  f.control_text = text;
  if (Ui::GetGadgetText(f.gadget) != text) Ui::SetGadgetText(f.gadget, text);
}

void NormalLook(DbbFormField& f) {
  if (f.placeholder_shown || !Ui::GetGadgetPlaceholder(f.gadget).empty()) Ui::SetGadgetPlaceholder(f.gadget, u"");
  f.placeholder_shown = 0;
  // A colour rebuilds the control's palette: set only when it differs.
  if (Ui::GetGadgetColor(f.gadget, Ui::Color_Front) != kTextFront) Ui::SetGadgetColor(f.gadget, Ui::Color_Front, kTextFront);
}

// Resolved again for each record, because the list is evaluated with the current row as its
// context. Stored values are kept under the option's position as text ("0", "1"), since the
// gadgets show only the display text.
void RebuildOptions(DbbForm* form, DbbFormField& f, int64_t row) {
  if (f.valuelist_id.empty()) return;
  ExprContext* context = ExprNewContext();
  if (context) ExprContextSetRecord(context, form->source, row);
  std::vector<DbbValueListOption> options;
  ResolveOptions(f.valuelist_id, DbbTableSource_Database(form->source), context, &options);
  if (context) ExprFreeContext(context);
  f.option_values.clear();
  if (f.display_mode == u"radio_set" || f.display_mode == u"checkbox_set") {
    for (int& g : f.option_gadgets)
      if (Ui::IsGadget(g)) Ui::FreeGadget(g);
    f.option_gadgets.clear();
    const int window = Ui::GadgetWindow(f.gadget);
    const int width = Ui::GadgetWidth(f.gadget) - 8;
    for (size_t k = 0; k < options.size(); ++k) {
      // Options stand 22 pixels apart inside the field's gadget, so the third one is at 44.
      const Ui::Place at{window, f.gadget, 4, int(k) * 22, width, 20};
      const int g = f.display_mode == u"radio_set" ? Ui::OptionGadget(Ui::Any, at, options[k].display)
                                                   : Ui::CheckBoxGadget(Ui::Any, at, options[k].display);
      f.option_gadgets.push_back(g);
      f.option_values[DBB_IntToText(int64_t(k))] = options[k].value;
    }
    return;
  }
  Ui::ClearGadgetItems(f.gadget);
  for (size_t k = 0; k < options.size(); ++k) {
    Ui::AddGadgetItem(f.gadget, -1, options[k].display);
    f.option_values[DBB_IntToText(int64_t(k))] = options[k].value;
  }
}

// An option without a recorded value counts as its own display text.
std::u16string OptionValue(const DbbFormField& f, size_t k) {
  auto it = f.option_values.find(DBB_IntToText(int64_t(k)));
  return it != f.option_values.end() ? it->second : Ui::GetGadgetText(f.option_gadgets[k]);
}

void ShowChoice(DbbForm* form, DbbFormField& f, int64_t row, const std::u16string& raw) {
  RebuildOptions(form, f, row);
  if (f.display_mode == u"radio_set") {
    for (size_t k = 0; k < f.option_gadgets.size(); ++k)
      Ui::SetGadgetState(f.option_gadgets[k], !raw.empty() && OptionValue(f, k) == raw ? 1 : 0);
    return;
  }
  if (f.display_mode == u"checkbox_set") {
    // Commas on both sides make only whole entries match: "red,blue" becomes ",red,blue,", where
    // ",blue," is found but ",re," is not. The plain comparison below also matches a value that
    // itself contains a comma.
    const std::u16string joined = u"," + raw + u",";
    for (size_t k = 0; k < f.option_gadgets.size(); ++k) {
      const std::u16string value = OptionValue(f, k);
      const bool on = value == raw || (!raw.empty() && joined.find(u"," + value + u",") != std::u16string::npos);
      Ui::SetGadgetState(f.option_gadgets[k], on ? 1 : 0);
    }
    return;
  }
  int64_t index = DbbFormOptionIndexOf(f, raw);
  // A value that is not among the stored ones is tried against the displayed texts; if that fails
  // too, -1 is set.
  if (index < 0)
    for (int i = 0, n = Ui::CountGadgetItems(f.gadget); i < n; ++i)
      if (Ui::GetGadgetItemText(f.gadget, i) == raw) {
        index = i;
        break;
      }
  Ui::SetGadgetState(f.gadget, index);
}

void LoadAttachment(DbbForm* form, DbbFormField& f, int64_t fieldIndex, bool checkLinkedFile) {
  if (f.thumbnail && Ui::IsImage(f.thumbnail)) Ui::FreeImage(f.thumbnail);
  f.thumbnail = 0;
  f.attachment_notice.clear();
  f.playback_error.clear();
  // A new record object each time, so nothing of the previous row's attachment remains if the load
  // below is skipped or fails.
  f.attachment = std::make_shared<DbbAttachmentRecord>();
  sqlite3* db = DbbTableSource_Database(form->source);
  const int64_t rowid = DbbTableSource_RowIdAt(form->source, form->current_row);
  const std::u16string table = DbbTableSource_TableName(form->source);
  // Stays 1 when there is no saved row, table name or loader to ask. Below, 0 means loaded and 2
  // that the linked file was not found.
  f.attachment_status = 1;
  const DbbAttachmentSlots& slots = G_DbbAttachmentSlots;
  if (db && rowid >= 1 && !table.empty() && slots.load) {
    f.attachment_status = slots.load(db, table, f.column_name, rowid, f.attachment.get());
    if (checkLinkedFile && f.attachment_status == 0 && f.attachment->storage_mode == 2) {
      const std::u16string path = slots.resolvePath ? slots.resolvePath(DbFileName(db, u"main"), f.attachment->rel_path)
                                                    : f.attachment->rel_path;
      if (!IsExistingFile(path)) f.attachment_status = 2;
    }
    if (f.attachment_status == 0 && slots.loadThumbnail) {
      const std::string bytes = slots.loadThumbnail(db, table, f.column_name, rowid);
      if (!bytes.empty()) {
        const int image = Ui::CatchImage(Ui::Any, bytes);
        // A negative result means the bytes gave no image; it is stored as 0, the value for no
        // thumbnail.
        f.thumbnail = image >= 0 ? image : 0;
      }
    }
  }
  DBB_Form_DrawAttachment(form, fieldIndex);
}

// The order of the tests matters: a foreign key with one of the render types tested first is shown
// by that type, and only the remaining ones reach the lookup combo.
void ShowValue(DbbForm* form, DbbFormField& f, int64_t fieldIndex, int64_t row, const std::u16string& raw) {
  const std::u16string kind = DbbEffectiveRenderType(f.render_type, f.base_render_type);
  if (kind == u"checkbox") {
    int64_t b = 0;
    // Text that does not read as a boolean is checked when its leading number is not zero.
    if (!ParseBoolText(raw, &b)) b = DbbLeadingNumber(raw) != 0 ? 1 : 0;
    Ui::SetGadgetState(f.gadget, b ? 1 : 0);
    f.control_text = b ? u"1" : u"0";
  } else if (kind == u"date_picker" || kind == u"datetime_picker") {
    // No date (or one that does not read) shows the empty state, never the previous record's.
    int64_t date = 0;
    if (!ParseIsoDateTime(raw, &date)) date = 0;
    Ui::SetGadgetState(f.gadget, date);
    f.control_text = Ui::GetGadgetText(f.gadget);
  } else if (kind == u"number") {
    NormalLook(f);
    // Goes through DbbFormControlText and not raw, so that the number gets the user's decimal
    // separator.
    SetText(f, DbbFormControlText(form->source, row, f.column_index, true));
  } else if (kind == u"multiline_text") {
    f.placeholder_shown = 0;
    SetText(f, raw);
  } else if (kind == u"choice") {
    ShowChoice(form, f, row, raw);
    f.control_text = raw;
  } else if (kind == u"attachment" || kind == u"image") {
    LoadAttachment(form, f, fieldIndex, true);
  } else if (f.is_foreign_key && !f.lookup_large && Ui::GadgetKindOf(f.gadget) == Ui::Gadget_ComboBox) {
    Ui::SetGadgetState(f.gadget, DbbFormOptionIndexOf(f, raw));
    f.control_text = raw;
  } else if (f.auto_enter_create == u"serial" && raw.empty() && Ui::GadgetKindOf(f.gadget) == Ui::Gadget_String) {
    SetText(f, u"");
    Ui::SetGadgetColor(f.gadget, Ui::Color_Front, kTextFront);
    // The expected number is only a placeholder: the control's text stays empty, so the preview
    // can't be read back as a value.
    Ui::SetGadgetPlaceholder(f.gadget, DbbTableSource_SerialPreview(form->source, f.column_index));
    f.placeholder_shown = 1;
  } else {
    NormalLook(f);
    SetText(f, DbbFormControlText(form->source, row, f.column_index, false));
  }
}

void ShowRecordCounter(DbbForm* form, int64_t row, int64_t rows) {
  // Rows count from 0 but are shown from 1: row 0 of 12 reads "Record 1 of 12".
  if (Ui::IsGadget(form->record_label))
    Ui::SetGadgetText(form->record_label, u"Record " + DBB_IntToText(row + 1) + u" of " + DBB_IntToText(rows));
}

}  // namespace

// Tries three sources in turn: a staged edit as typed, then the stored value in its column's
// format, then the cell's text, which numberKind formats as a number.
std::u16string DbbFormControlText(DbbTableSource* ts, int64_t row, int64_t column, bool numberKind) {
  const std::u16string raw = DbbTableSource_CellValue(ts, row, column);
  DbbColumn c;
  // What the user typed and has not committed is shown as typed.
  if (!ts || !DbbTableSource_GetColumn(ts, column, &c) || IsStaged(ts, row, column)) return raw;
  const int64_t rowid = DbbTableSource_RowIdAt(ts, row);
  if (NeedsStoredValue(c) && rowid >= 1 && !raw.empty()) {
    DbbStoredValue stored;
    if (DbbTableSource_ReadStoredValue(ts, rowid, column, &stored)) return DbbTypedValue(c, stored);
  }
  if (!numberKind || raw.empty()) return raw;
  int64_t isInteger = 0, i = 0;
  double d = 0;
  // The cell's text has a point as decimal separator, whatever the locale: "2.5" is parsed with
  // "." and shown as "2,5" where the locale uses a comma. Text that is no number is shown
  // unchanged.
  if (!ParseNumberText(raw, &isInteger, &i, &d, u".")) return raw;
  return isInteger ? DBB_IntToText(i) : DBB_FormatReal(d, -1, LocaleDecimalSeparator());
}

// Returns 1 without touching the fields when there is no form or source or the row is out of
// range; playback has already been stopped in the last case.
int DBB_Form_LoadRecord(DbbForm* form, int64_t row) {
  if (!form || !form->source) return 1;
  if (G_DbbMediaSlots.stop) G_DbbMediaSlots.stop();
  const int64_t rows = DbbTableSource_RowCount(form->source);
  if (row < 0 || row >= rows) return 1;
  form->current_row = row;
  form->current_rowid = DbbTableSource_RowIdAt(form->source, row);
  ShowRecordCounter(form, row, rows);
  // A counter and not a flag, so nested fills stay protected until the outermost one ends.
  ++form->filling;
  for (int64_t i = 0; i < form->field_count && i < int64_t(form->fields.size()); ++i) {
    DbbFormField& f = form->fields[size_t(i)];
    const std::u16string raw = DbbTableSource_CellValue(form->source, row, f.column_index);
    f.loaded_value = f.current_value = raw;
    f.valid = 1;
    f.validation_error.clear();
    f.editing = 0;
    if (Ui::IsGadget(f.gadget)) ShowValue(form, f, i, row, raw);
  }
  // Needs every control to be filled already, and runs before the form accepts change events
  // again.
  DbbFormNoteLoadedReadBack(form);
  --form->filling;
  DBB_Form_UpdateDirtyState(form);
  DBB_Form_RefreshPortals(form);
  DBB_Form_EvaluateHideWhen(form);
  // Last, so the script finds the record fully shown. Its result is not used, as there is nothing
  // left to cancel.
  if (!form->on_record_load.empty()) DBB_Form_RunTrigger(form, u"on-record-load", form->on_record_load, 0);
  return 0;
}

int DBB_Form_ReloadWithinRows(DbbForm* form) {
  // Loaded into a find request, the record's values would become its criteria.
  if (!form || !form->source || form->find_mode) return 1;
  const int64_t rows = DbbTableSource_RowCount(form->source);
  // If the last of ten rows went, current_row 9 is clamped to 8. The test for rows comes first
  // because std::clamp needs an upper bound not below the lower one.
  return rows > 0 ? DBB_Form_LoadRecord(form, std::clamp<int64_t>(form->current_row, 0, rows - 1)) : 1;
}

int DBB_Form_CountArrived(DbbForm* form) {
  if (!form || !form->source || form->find_mode) return 1;
  const int64_t rows = DbbTableSource_RowCount(form->source);
  const int64_t row = form->current_row;
  // If the same saved record is still at its position, only the counter text changes and the
  // controls, with anything being typed, are left alone. An unsaved record has no rowid to compare
  // and is loaded again.
  if (row >= 0 && row < rows && form->current_rowid > 0 &&
      DbbTableSource_RowIdAt(form->source, row) == form->current_rowid) {
    ShowRecordCounter(form, row, rows);
    return 0;
  }
  return DBB_Form_ReloadWithinRows(form);
}

// Changes only what the control shows: loaded_value and current_value stay as they are. The index
// is returned even if the field has no gadget; -1 means there is no such field.
int64_t DbbFormShowFieldValue(DbbForm* form, int64_t column, const std::u16string& value) {
  DbbFormField* f = DbbFormFieldOfColumn(form, column);
  if (!f) return -1;
  const int64_t index = int64_t(f - form->fields.data());
  if (!Ui::IsGadget(f->gadget)) return index;
  const std::u16string kind = DbbEffectiveRenderType(f->render_type, f->base_render_type);
  ++form->filling;
  // These kinds take the value handed to ShowValue. Its number and plain text branches would read
  // the cell from the source again, so those kinds are set directly below.
  if (kind == u"checkbox" || kind == u"date_picker" || kind == u"datetime_picker" || kind == u"choice" ||
      kind == u"multiline_text" || (f->is_foreign_key && !f->lookup_large && Ui::GadgetKindOf(f->gadget) == Ui::Gadget_ComboBox)) {
    ShowValue(form, *f, index, form->current_row, value);
  } else if (kind != u"attachment" && kind != u"image") {
    NormalLook(*f);
    SetText(*f, value);
  }
  --form->filling;
  return index;
}

int DbbFormReloadAttachment(DbbForm* form, int64_t fieldIndex) {
  if (!form || !form->source || fieldIndex < 0 || fieldIndex >= form->field_count ||
      fieldIndex >= int64_t(form->fields.size()))
    return 0;
  LoadAttachment(form, form->fields[size_t(fieldIndex)], fieldIndex, true);
  return 1;
}

int DBB_Form_AttachFile(DbbForm* form, int64_t fieldIndex, const std::u16string& path) {
  if (!form || fieldIndex < 0 || fieldIndex >= form->field_count || fieldIndex >= int64_t(form->fields.size()) ||
      !form->source || path.empty() || !IsExistingFile(path))
    return 0;
  sqlite3* db = DbbTableSource_Database(form->source);
  const int64_t rowid = DbbTableSource_RowIdAt(form->source, form->current_row);
  const std::u16string table = DbbTableSource_TableName(form->source);
  // An attachment is stored by rowid, so a record that was never saved can't take one.
  if (!db || rowid < 1 || table.empty() || !G_DbbAttachmentSlots.attachFile) return 0;
  DbbFormField& f = form->fields[size_t(fieldIndex)];
  if (!G_DbbAttachmentSlots.attachFile(db, table, f.column_name, rowid, path)) return 0;
  // The linked file isn't looked up again, as its existence was tested above.
  LoadAttachment(form, f, fieldIndex, false);
  f.current_value = f.attachment ? f.attachment->file_name : u"";
  f.editing = 0;
  // The attachment was written past the source, so its cached rows must be read again.
  DbbTableSource_InvalidateCache(form->source);
  DBB_Form_DrawAttachment(form, fieldIndex);
  DBB_Form_UpdateDirtyState(form);
  return 1;
}

}  // namespace Dbb
