// The Field Options dialog; see dbb_field_options_dialog.h.
#include "dbbuilder/ui/dialogs/dbb_field_options_dialog.h"

#include "core/text/ascii_text.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/dialogs/dbb_dialog_window.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

struct Alias {
  const char16_t* stored;
  int index;
};

// The position a stored value selects, by the aliases of each item (compared without case).
template <size_t N>
int IndexOf(const std::u16string& stored, const Alias (&aliases)[N]) {
  for (const Alias& a : aliases)
    if (AsciiEqualIgnoreCase(stored, a.stored)) return a.index;
  return 0;
}

struct FieldOptionsGadgets {
  int create = -1, modify = -1, defaultValue = -1, rule = -1, params = -1, message = -1, timing = -1;
  int ok = -1, cancel = -1;
};

int Combo(int window, int y, const std::vector<std::u16string>& items, bool none) {
  const int combo = Ui::ComboBoxGadget(Ui::Any, Ui::Place{window, -1, 190, y - 2, 300, 24});
  int position = 0;
  if (none) Ui::AddGadgetItem(combo, position++, u"(None)");
  for (const std::u16string& item : items) Ui::AddGadgetItem(combo, position++, item);
  return combo;
}

int Field(int window, int y, const std::u16string& text) {
  return Ui::StringGadget(Ui::Any, Ui::Place{window, -1, 190, y - 2, 300, 24}, text);
}

FieldOptionsGadgets BuildDialog(int window, const DbbColumn& c) {
  const struct {
    int y;
    const char16_t* label;
  } rows[] = {{15, u"Auto-Enter on Create:"}, {50, u"Auto-Enter on Modify:"}, {85, u"Default Value:"},
              {130, u"Validation Rule:"},     {165, u"Validation Parameters:"}, {200, u"Validation Message:"},
              {235, u"Validation Timing:"}};
  for (const auto& row : rows) DbbDialogLabel(window, 20, row.y, 160, 20, row.label);
  FieldOptionsGadgets g;
  g.create = Combo(window, 15, FieldOptionsCreateItems(), true);
  g.modify = Combo(window, 50, FieldOptionsModifyItems(), true);
  g.defaultValue = Field(window, 85, c.DefaultValue);
  g.rule = Combo(window, 130, FieldOptionsRuleItems(), true);
  g.params = Field(window, 165, c.ValidationParams);
  g.message = Field(window, 200, c.ValidationMessage);
  g.timing = Combo(window, 235, {u"On Record Commit", u"On Field Exit"}, false);
  g.ok = Ui::ButtonGadget(Ui::Any, Ui::Place{window, -1, 300, 290, 90, 28}, u"OK", Ui::Button_Default);
  g.cancel = Ui::ButtonGadget(Ui::Any, Ui::Place{window, -1, 400, 290, 90, 28}, u"Cancel");
  Ui::SetGadgetState(g.create, FieldOptionsCreateIndex(c.AutoEnterCreate));
  Ui::SetGadgetState(g.modify, FieldOptionsModifyIndex(c.AutoEnterModify));
  Ui::SetGadgetState(g.rule, FieldOptionsRuleIndex(c.ValidationKind));
  Ui::SetGadgetState(g.timing, FieldOptionsTimingIndex(c.ValidationWhen));
  return g;
}

// The canonical value of a combo's selection: position 0 is "(None)", the empty text.
std::u16string Chosen(int combo, const std::vector<std::u16string>& items) {
  const int64_t position = Ui::GetGadgetState(combo);
  return position >= 1 && size_t(position) <= items.size() ? items[size_t(position - 1)] : std::u16string();
}

// OK: the options saved through the source; a failed save says why and keeps the dialog.
bool Save(int window, const FieldOptionsGadgets& g, DbbTableSource* source, int64_t column) {
  const int64_t saved = DbbTableSource_SetFieldOptions(
      source, column, Chosen(g.create, FieldOptionsCreateItems()), Chosen(g.modify, FieldOptionsModifyItems()),
      Chosen(g.rule, FieldOptionsRuleItems()), Ui::GetGadgetText(g.params), Ui::GetGadgetText(g.message),
      Ui::GetGadgetState(g.timing) == 1 ? u"exit" : u"commit", Ui::GetGadgetText(g.defaultValue));
  if (saved) return true;
  DbbDialogMessage(window, u"Field Options",
                   u"Could not save the field options: " + DbbTableSource_LastErrorText(source),
                   Ui::Msg_Ok | Ui::Msg_IconError);
  return false;
}

}  // namespace

const std::vector<std::u16string>& FieldOptionsCreateItems() {
  static const std::vector<std::u16string> items = {u"serial",  u"uuid",  u"timestamp_created", u"creator",
                                                    u"fixed", u"expression"};
  return items;
}

const std::vector<std::u16string>& FieldOptionsModifyItems() {
  static const std::vector<std::u16string> items = {u"timestamp_modified", u"modifier"};
  return items;
}

const std::vector<std::u16string>& FieldOptionsRuleItems() {
  static const std::vector<std::u16string> items = {u"not_empty", u"unique", u"numeric_range", u"valuelist",
                                                    u"custom"};
  return items;
}

int FieldOptionsCreateIndex(const std::u16string& stored) {
  static const Alias aliases[] = {{u"serial", 1},  {u"uuid", 2},    {u"timestamp_created", 3}, {u"timestamp", 3},
                                  {u"creation_timestamp", 3},        {u"creator", 4},           {u"fixed", 5},
                                  {u"expression", 6}};
  return IndexOf(stored, aliases);
}

int FieldOptionsModifyIndex(const std::u16string& stored) {
  static const Alias aliases[] = {
      {u"timestamp_modified", 1}, {u"timestamp", 1}, {u"modification_timestamp", 1}, {u"modifier", 2}};
  return IndexOf(stored, aliases);
}

int FieldOptionsRuleIndex(const std::u16string& stored) {
  static const Alias aliases[] = {{u"not_empty", 1}, {u"unique", 2},         {u"range", 3},  {u"numeric_range", 3},
                                  {u"valuelist", 4}, {u"member_of_list", 4}, {u"custom", 5}, {u"expression", 5}};
  return IndexOf(stored, aliases);
}

int FieldOptionsTimingIndex(const std::u16string& stored) { return stored == u"exit" ? 1 : 0; }

int DBB_FieldOptionsDialog(int64_t parent, DbbTableSource* source, int64_t column) {
  if (parent <= 0 || !Ui::IsWindow(int(parent)) || !source) return 0;
  if (column < 0 || column >= DbbTableSource_ColumnCount(source)) return 0;
  DbbColumn c;
  if (!DbbTableSource_GetColumn(source, column, &c)) return 0;
  const int window = OpenDbbDialogWindow(parent, 520, 440, u"Field Options - " + c.Name, DbbRgb(40, 40, 40));
  if (window < 0) return 0;
  const FieldOptionsGadgets g = BuildDialog(window, c);
  int result = 0;
  Ui::ModalDialog dialog;
  dialog.window = window;
  dialog.owner = int(parent);
  dialog.onEvent = [&](const Ui::UiEvent& e) {
    if (e.kind == Ui::Ev_CloseWindow) return int(Ui::Modal_End);
    if (e.kind != Ui::Ev_Gadget || e.type != Ui::TypeLeftClick) return int(Ui::Modal_Continue);
    if (e.gadget == g.cancel) return int(Ui::Modal_End);
    if (e.gadget == g.ok && Save(window, g, source, column)) {
      result = 1;
      return int(Ui::Modal_End);
    }
    return int(Ui::Modal_Continue);
  };
  Ui::RunModalDialog(dialog);
  return result;
}

}  // namespace Dbb
