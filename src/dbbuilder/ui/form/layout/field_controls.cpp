// A form field's controls; see field_controls.h.
#include "dbbuilder/ui/form/layout/field_controls.h"

#include <algorithm>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/lookup/table_lookups.h"
#include "dbbuilder/forms/render/render_type.h"
#include "dbbuilder/ui/form/form_controls.h"
#include "dbbuilder/ui/grid/fitting_text.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

constexpr int kFormBack = Ui::Rgb(30, 30, 30);
constexpr int kLabelFront = Ui::Rgb(200, 200, 200);
constexpr int kMarkerFront = Ui::Rgb(230, 70, 70);
constexpr int kFieldFront = Ui::Rgb(225, 225, 225);
constexpr int kFieldBack = Ui::Rgb(38, 38, 38);
constexpr int kHintFront = Ui::Rgb(130, 140, 150);
constexpr int kHintMaxWidth = 270;

// Skips a gadget that was not created, so callers pass new ids unchecked. A negative back leaves
// the background as it is.
void Colours(int gadget, int front, int back) {
  if (!Ui::IsGadget(gadget)) return;
  Ui::SetGadgetColor(gadget, Ui::Color_Front, front);
  if (back >= 0) Ui::SetGadgetColor(gadget, Ui::Color_Back, back);
}

// The CHECK hint's text and size, measured with the default font; cut with "..." at 270 px.
void MeasureHint(const std::u16string& full, std::u16string* shown, int* width, int* height) {
  *shown = full;
  *width = 80;
  *height = 18;
  // Text can be measured only while drawing is open, so a small image serves as the target and
  // nothing is drawn on it. If it cannot be created, the full text stands with the 80 x 18 set
  // above.
  const int image = Ui::CreateImage(Ui::Any, 16, 16);
  if (image < 0) return;
  if (Ui::StartDrawingImage(image)) {
    Ui::DrawingFont(-1);
    *height = std::max(Ui::TextHeight(full) + 4, 20);
    // A hint 200 pixels wide gets a gadget of 212; one of 400 is shortened and gets exactly 270.
    if (Ui::TextWidth(full) > kHintMaxWidth) {
      *shown = full.substr(0, FittingPrefixLength(full, u"...", kHintMaxWidth)) + u"...";
      *width = kHintMaxWidth;
    } else {
      *width = Ui::TextWidth(full) + 12;
    }
    // Drawing must be closed before its image is freed.
    Ui::StopDrawing();
  }
  Ui::FreeImage(image);
}

// Item position and option_values key must stay the same number: the third option, with value "7",
// is item 2 and is stored as "2" to "7". Find capture and revert rely on this. The gadget's own
// items are not cleared, so it must be newly made.
void FillCombo(DbbFormField& f, const std::vector<DbbFieldOption>& options) {
  f.option_values.clear();
  for (size_t k = 0; k < options.size(); ++k) {
    Ui::AddGadgetItem(f.gadget, -1, options[k].display);
    f.option_values[DBB_IntToText(int64_t(k))] = options[k].value;
  }
  // Nothing is selected until a value is loaded, so the first option is not mistaken for the
  // record's value.
  Ui::SetGadgetState(f.gadget, -1);
}

// A radio or checkbox set: a bordered container with one button per option, 22 pixels apart.
void MakeSet(DbbForm* form, DbbFormField& f, const Ui::Place& at, bool radio, const std::vector<DbbFieldOption>& options) {
  // The field's gadget is the container; the buttons are its children and their positions count
  // from its corner. f.width must be set already, as the button widths derive from it.
  f.gadget = Ui::ContainerGadget(Ui::Any, at, 1);
  if (Ui::IsGadget(f.gadget)) Ui::SetGadgetColor(f.gadget, Ui::Color_Back, kFormBack);
  f.option_values.clear();
  f.option_gadgets.clear();
  const int window = Ui::GadgetWindow(form->body);
  for (size_t k = 0; k < options.size(); ++k) {
    // The fourth button (k = 3) starts at 66 and is 20 high, which leaves a gap of 2. Taking 8 off
    // the width leaves 4 on each side.
    const Ui::Place place{window, f.gadget, 4, int(22 * k), int(f.width) - 8, 20};
    const int g = radio ? Ui::OptionGadget(Ui::Any, place, options[k].display)
                        : Ui::CheckBoxGadget(Ui::Any, place, options[k].display);
    // Added even when the button could not be created, so that option_gadgets[k] still matches the
    // option_values entry for k.
    f.option_gadgets.push_back(g);
    f.option_values[DBB_IntToText(int64_t(k))] = options[k].value;
  }
}

// The control by render type; true when it is a canvas.
bool MakeByRenderType(DbbForm* form, DbbFormField& f, const std::u16string& kind, const Ui::Place& at,
                      const std::vector<DbbFieldOption>& options) {
  if (kind == u"multiline_text") {
    f.gadget = Ui::EditorGadget(Ui::Any, at);
    Colours(f.gadget, kFieldFront, kFieldBack);
  } else if (kind == u"date_picker") {
    f.gadget = Ui::DateGadget(Ui::Any, at, u"%yyyy-%mm-%dd");
  } else if (kind == u"datetime_picker") {
    f.gadget = Ui::DateGadget(Ui::Any, at, u"%yyyy-%mm-%dd %hh:%ii:%ss");
  } else if (kind == u"checkbox") {
    f.gadget = Ui::CheckBoxGadget(Ui::Any, at, u"");
  } else if (kind == u"choice" && (f.display_mode == u"radio_set" || f.display_mode == u"checkbox_set")) {
    // Must be tested before the plain choice below, which would otherwise give these display modes
    // a combo.
    MakeSet(form, f, at, f.display_mode == u"radio_set", options);
  } else if (kind == u"choice") {
    f.gadget = Ui::ComboBoxGadget(Ui::Any, at);
    FillCombo(f, options);
  } else if (kind == u"attachment" || kind == u"image") {
    f.gadget = Ui::CanvasGadget(Ui::Any, at, Ui::Canvas_Keyboard | Ui::Canvas_AcceptDrop);
    return true;
  } else {
    // Every kind not named above ends here as a one-line text control; a calculated field can be
    // read in it but not typed into.
    f.gadget = Ui::StringGadget(Ui::Any, at, u"", f.is_calculation ? Ui::String_ReadOnly : 0);
    Colours(f.gadget, kFieldFront, kFieldBack);
  }
  return false;
}

}  // namespace

// Fills in data only and makes no gadget. Position and size are not set here: they must be in
// place before DbbFormMakeFieldControls reads them.
DbbFormField DbbFormFieldFromColumn(DbbTableSource* source, sqlite3* db, const DbbColumn& c,
                                    const std::u16string& widgetType) {
  DbbFormField f;
  f.field_id = c.FieldId;
  f.column_index = c.Index;
  f.column_name = c.Name;
  f.sql_type = c.DeclType;
  f.label = c.Label.empty() ? c.Name : c.Label;
  // Both types start out equal. The same call sets is_calculation, which later makes a text
  // control read-only.
  f.base_render_type = f.render_type = DBB_ResolveRenderType(DbbTableSource_TableName(source), c.Name, widgetType,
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
  if (f.is_foreign_key) {
    // Both calls use the database, so they are made for foreign keys only. lookup_large then
    // decides between a combo holding the parent rows and a text control with a lookup button.
    f.lookup_display_column = DBB_ChooseDisplayColumn(db, f.parent_table, f.parent_column);
    f.lookup_large = DBB_TableHasManyRows(db, f.parent_table) ? 1 : 0;
  }
  return f;
}

// Makes the label, marker, control and hint in the form's body and keeps their ids in f. The kind
// of control is chosen in order: foreign key first, then the render type. Without a live body
// nothing is made and f stays as it was.
void DbbFormMakeFieldControls(DbbForm* form, DbbFormField& f, int64_t index, const DbbFieldLabelPlace& label,
                              const DbbFieldControlStyle& style, sqlite3* db,
                              const std::vector<DbbFieldOption>& options) {
  if (!form || !Ui::IsGadget(form->body)) return;
  const int window = Ui::GadgetWindow(form->body);
  const int x = int(f.x), y = int(f.y), width = int(f.width), height = int(f.height);
  if (label.width > 0 && label.height > 0) {
    f.label_gadget =
        Ui::TextGadget(Ui::Any, Ui::Place{window, form->body, label.x, label.y, label.width, label.height}, f.label + u":");
    Colours(f.label_gadget, kLabelFront, kFormBack);
  }
  // A label width of 0 suppresses the marker along with the label, since its place derives from
  // it: a label at 10 that is 100 wide puts the star at 112.
  if (f.not_null && label.width > 0) {
    f.required_marker =
        Ui::TextGadget(Ui::Any, Ui::Place{window, form->body, label.x + label.width + 2, label.y, 15, 20}, u"*");
    Colours(f.required_marker, kMarkerFront, kFormBack);
  }
  // Lowered because the comparisons below are against lower-case names.
  const std::u16string kind = AsciiLowerCopy(DbbEffectiveRenderType(f.render_type, f.base_render_type));
  const Ui::Place at{window, form->body, x, y, width, height};
  bool canvas = false;
  // At width 200 the text control gets 165 and the button covers 170 to 200, so the pair fills the
  // field. At width 80 the minimum of 60 applies and the button ends at 95, beyond the field's own
  // width.
  if (f.is_foreign_key && f.lookup_large) {
    const int shortened = std::max(width - 35, 60);
    f.gadget = Ui::StringGadget(Ui::Any, Ui::Place{window, form->body, x, y, shortened, height}, u"");
    Colours(f.gadget, kFieldFront, kFieldBack);
    f.lookup_button = Ui::ButtonGadget(Ui::Any, Ui::Place{window, form->body, x + shortened + 5, y, 30, height}, u"...");
  } else if (f.is_foreign_key) {
    // The combo shows each parent row's display text while option_values keeps its key, which is
    // the value the field stores.
    f.gadget = Ui::ComboBoxGadget(Ui::Any, at);
    std::vector<DbbFieldOption> rows;
    for (DbbLookupRow& row : DbbLookupComboRows(db, f.parent_table, f.parent_column, f.lookup_display_column))
      rows.push_back({std::move(row.display), std::move(row.key)});
    FillCombo(f, rows);
  } else if (style.by_render_type) {
    canvas = MakeByRenderType(form, f, kind, at, options);
  } else if (kind == u"checkbox") {
    // Without by_render_type only checkbox and attachment have controls of their own; dates,
    // choices and images get the text control, and options is not used.
    f.gadget = Ui::CheckBoxGadget(Ui::Any, at, u"");
  } else if (kind == u"attachment") {
    f.gadget = Ui::CanvasGadget(Ui::Any, at, Ui::Canvas_Keyboard | Ui::Canvas_AcceptDrop);
    canvas = true;
  } else {
    f.gadget = Ui::StringGadget(Ui::Any, at, u"", f.is_calculation ? Ui::String_ReadOnly : 0);
    Colours(f.gadget, kFieldFront, kFieldBack);
  }
  if (!f.check_text.empty()) {
    const std::u16string full = style.hint_prefix + f.check_text;
    std::u16string shown;
    int hintWidth = 0, hintHeight = 0;
    MeasureHint(full, &shown, &hintWidth, &hintHeight);
    f.hint_gadget =
        Ui::TextGadget(Ui::Any, Ui::Place{window, form->body, x + width + 10, y + 3, hintWidth, hintHeight}, shown);
    Colours(f.hint_gadget, kHintFront, kFormBack);
    // The tooltip carries the whole text because the visible one may be cut.
    Ui::SetGadgetToolTip(f.hint_gadget, full);
  }
  // The containers of radio and checkbox sets are not field controls of their own.
  if (Ui::GadgetKindOf(f.gadget) != Ui::Gadget_Container)
    DbbFormTieControl(form, f.gadget, f.column_index, index, canvas);
  // Called for every field, though only the large foreign key branch above creates a lookup
  // button.
  DbbFormTieLookupButton(form, f.lookup_button, f.column_index, index);
}

}  // namespace Dbb
