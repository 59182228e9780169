// The Report Designer window; see report_designer_window.h. The band and canvas work is in
// report_designer_bands.cpp and report_designer_canvas.cpp.
#include "dbbuilder/reports/ui/designer/report_designer_window.h"

#include <algorithm>

#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/reports/json/report_json_reader.h"
#include "dbbuilder/reports/ui/canvas/design_window.h"
#include "dbbuilder/reports/designer/report_designer_context.h"
#include "dbbuilder/reports/ui/designer/report_designer_canvas.h"
#include "dbbuilder/reports/ui/pagesetup/page_setup_dialog.h"
#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/gadgets/ui_scroll_area.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

// Runs the report designer as a modal window around one context, from opening a stored report to
// saving it. DBB_ReportDesigner builds the window, canvas and gadgets, then HandleEvent routes
// events to the band, canvas, page setup and save operations until MayClose lets the window go.
// The band list reads band_rows through a provider, so it must be refilled after rows change.
// Unsaved work is tracked in two ways: the modified flag, and a name field that differs from
// name_text.
constexpr int kMinWidth = 640, kMinHeight = 400;

// The context of the designer now running, or null. A designer opened inside another puts the
// earlier one back when it ends.
ReportDesignerContext* g_running = nullptr;

// A negative id is skipped, so the layout also works on a context whose gadgets were not all made.
void Place(int gadget, int x, int y, int width, int height) {
  if (gadget >= 0) Ui::ResizeGadget(gadget, x, y, width, height);
}

std::u16string Quoted(const std::u16string& table) { return u"'" + table + u"'"; }

int Message(const ReportDesignerContext* c, const std::u16string& title, const std::u16string& text, int flags) {
  return Ui::MessageRequester(title, text, flags, c->window);
}

bool AskYesNo(const ReportDesignerContext* c, const std::u16string& text) {
  return Message(c, u"Report Designer", text, Ui::Msg_YesNo | Ui::Msg_IconQuestion) == Ui::Answer_Yes;
}

// Several gadgets are made at x 0 or y 0 as placeholders; DBB_ReportDesigner_LayoutGadgets must
// run afterwards to put them in place.
void CreateGadgets(ReportDesignerContext* c, int window) {
  const auto at = [window](int x, int y, int w, int h) { return Ui::Place{window, -1, x, y, w, h}; };
  Ui::TextGadget(Ui::Any, at(15, 14, 50, 20), u"Table:");
  c->table_box = Ui::ComboBoxGadget(Ui::Any, at(65, 11, 100, 24));
  if (!c->table.empty()) {
    Ui::AddGadgetItem(c->table_box, -1, c->table);
    Ui::SetGadgetState(c->table_box, 0);
  }
  Ui::TextGadget(Ui::Any, at(180, 14, 45, 20), u"Name:");
  c->name_field = Ui::StringGadget(Ui::Any, at(230, 11, 120, 24), u"");
  c->page_setup_button = Ui::ButtonGadget(Ui::Any, at(0, 10, 100, 26), u"Page Setup...");
  c->save_button = Ui::ButtonGadget(Ui::Any, at(0, 10, 75, 26), u"Save");
  c->close_button = Ui::ButtonGadget(Ui::Any, at(0, 10, 75, 26), u"Close");
  c->band_list = Ui::VirtualListGadget(Ui::Any, at(10, 48, 210, 200), {u"Report Bands"}, {186});
  c->add_group_button = Ui::ButtonGadget(Ui::Any, at(10, 0, 100, 26), u"+ Add Group");
  c->remove_group_button = Ui::ButtonGadget(Ui::Any, at(115, 0, 105, 26), u"- Remove Group");
  if (c->band_list >= 0)
    Ui::SetVirtualListProvider(c->band_list, [c](int64_t row, int column) {
      if (column != 0 || row < 0 || row >= int64_t(c->band_rows.size())) return std::u16string();
      return DBB_ReportDesigner_BandListLine(c->band_rows[size_t(row)]);
    });
}

// The band list's selected row when it is a group row: its level, else -1.
int64_t SelectedGroupLevel(const ReportDesignerContext* c) {
  const int64_t row = c->band_list >= 0 ? Ui::GetGadgetState(c->band_list) : -1;
  if (row < 0 || row >= int64_t(c->band_rows.size())) return -1;
  const DesignerBandRow& r = c->band_rows[size_t(row)];
  // A group's header and footer rows both count, so either can be picked to remove the group.
  return r.kind == kBandGroupHeader || r.kind == kBandGroupFooter ? r.group_level : -1;
}

// Close and the close box: unsaved edits are asked about; false stays open.
bool MayClose(ReportDesignerContext* c) {
  // Typing in the name field does not set modified, so a rename is found by comparing the texts.
  const bool renamed = c->name_field >= 0 && Ui::GetGadgetText(c->name_field) != c->name_text;
  if (!c->modified && !renamed) return true;
  const int answer = Message(c, u"Report Designer", u"Save changes to the report of table " + Quoted(c->table) + u"?",
                             Ui::Msg_YesNoCancel | Ui::Msg_IconQuestion);
  if (answer == Ui::Answer_No) return true;
  // A save that fails, or that the user declines at a replace question, returns false and keeps
  // the window open.
  if (answer == Ui::Answer_Yes) return DBB_ReportDesigner_Save(c);
  return false;
}

int HandleEvent(ReportDesignerContext* c, const Ui::UiEvent& e) {
  if (e.kind == Ui::Ev_CloseWindow) return MayClose(c) ? Ui::Modal_End : Ui::Modal_Continue;
  if (e.kind == Ui::Ev_SizeWindow) {
    DBB_ReportDesigner_LayoutGadgets(c, Ui::WindowWidth(c->window), Ui::WindowHeight(c->window));
    return Ui::Modal_Continue;
  }
  if (e.kind != Ui::Ev_Gadget) return Ui::Modal_Continue;
  // The canvas is handled before the left-click filter below, which would drop its press, move and
  // release events.
  if (e.gadget == c->canvas) {
    DBB_ReportDesigner_CanvasEvent(c, e.type, e.mouseX, e.mouseY);
    return Ui::Modal_Continue;
  }
  if (e.gadget == c->band_list && e.type == Ui::TypeLeftDoubleClick) {
    // The row comes from the event when it carries one, else from the list's selection. With no
    // row at all the -1 is turned away by the range check in DBB_ReportDesigner_BandProperties.
    const int64_t row = e.data >= 0 ? int64_t(e.data) : Ui::GetGadgetState(c->band_list);
    if (DBB_ReportDesigner_BandProperties(c->window, c, row)) DBB_ReportDesigner_FillBandList(c);
    return Ui::Modal_Continue;
  }
  if (e.type != Ui::TypeLeftClick) return Ui::Modal_Continue;
  if (e.gadget == c->close_button) return MayClose(c) ? Ui::Modal_End : Ui::Modal_Continue;
  if (e.gadget == c->page_setup_button) {
    DBB_ReportDesigner_PageSetup(c);
  } else if (e.gadget == c->save_button) {
    DBB_ReportDesigner_Save(c);
  } else if (e.gadget == c->add_group_button) {
    if (DBB_ReportDesigner_AddGroup(c, u"NewGroup", u"ASC", 0, 1, -1) >= 0) DBB_ReportDesigner_FillBandList(c);
  } else if (e.gadget == c->remove_group_button) {
    const int64_t level = SelectedGroupLevel(c);
    if (level >= 0 && DBB_ReportDesigner_RemoveGroup(c, level)) DBB_ReportDesigner_FillBandList(c);
  }
  return Ui::Modal_Continue;
}

}  // namespace

ReportDesignerContext* DBB_ReportDesigner_Running() { return g_running; }

void DBB_ReportDesigner_WindowSize(int workWidth, int workHeight, int* width, int* height) {
  DesignWindowSize(workWidth, workHeight, 960, 680, kMinWidth, kMinHeight, width, height);
}

// For a 960 by 680 window A is 595, so the band list is 520 high and ends at 568, above the group
// buttons at 610. The host is 720 wide and the canvas 700. The floors of 200 and 300 take hold
// only below a height of 285 or a width of 540.
void DBB_ReportDesigner_LayoutGadgets(ReportDesignerContext* c, int W, int H) {
  if (!c) return;
  const int A = std::max(H - 85, 200);
  Place(c->name_field, 230, 11, std::max(W - 490, 120), 24);
  Place(c->page_setup_button, W - 275, 10, 100, 26);
  Place(c->save_button, W - 165, 10, 75, 26);
  Place(c->close_button, W - 85, 10, 75, 26);
  Place(c->band_list, 10, 48, 210, A - 75);
  Place(c->add_group_button, 10, H - 70, 100, 26);
  Place(c->remove_group_button, 115, H - 70, 105, 26);
  const int hostWidth = std::max(W - 240, 300);
  Place(c->host, 230, 48, hostWidth, A);
  DBB_ReportDesigner_SetCanvasWidth(c, hostWidth - 20);
}

void DBB_ReportDesigner_FillBandList(ReportDesignerContext* c) {
  if (!c || c->band_list < 0) return;
  // Going through 0 makes the count change even when the number of rows is the same, as after an
  // edit of a band's properties.
  Ui::SetVirtualListRowCount(c->band_list, 0);
  Ui::SetVirtualListRowCount(c->band_list, int64_t(c->band_rows.size()));
  // Rows may have moved, so the old selection could point at another band; Remove Group then needs
  // a new pick.
  Ui::SetGadgetState(c->band_list, -1);
}

int64_t DBB_ReportDesigner_PageSetup(ReportDesignerContext* c) {
  // The dialog gets a pointer to the definition's own page setup, so accepted values are already
  // in place when it returns.
  if (!c || !PageSetupDialog(c->window, &c->definition.page_setup)) return 0;
  c->modified = true;
  // Widgets are flagged before the repaint, because drawing asks for each widget whether it is
  // flagged.
  const int64_t flagged = DBB_ReportDesigner_FlagOutside(c);
  if (flagged > 0)
    Message(c, u"Page Setup Alert",
            FormatIntU16(flagged) +
                u" widget(s) now extend outside the printable area and have been flagged with a warning badge.",
            Ui::Msg_Ok | Ui::Msg_IconWarning);
  DBB_ReportDesigner_LayoutBands(c);
  DBB_ReportDesigner_Draw(c);
  return 1;
}

// True lets MayClose close the window. Validation, a declined question or a failed write returns
// false and leaves modified as it was.
bool DBB_ReportDesigner_Save(ReportDesignerContext* c) {
  if (!c) return false;
  std::u16string error;
  if (!DBB_ReportDesigner_Validate(c, &error)) {
    Message(c, u"Validation Error", error, Ui::Msg_Ok | Ui::Msg_IconWarning);
    return false;
  }
  if (c->name_field >= 0) {
    const std::u16string typed(TrimBlanks(Ui::GetGadgetText(c->name_field)));
    // A blank name falls back to the table: for Orders it becomes "Orders Report".
    c->name = typed.empty() ? c->table + u" Report" : typed;
  }
  // The definition must carry the name before it is turned into JSON on the next line.
  c->definition.name = c->name;
  const std::u16string text = DBB_ReportDesigner_ToJson(c);
  // With no database or table there is nothing to write to, and the call still counts as done.
  if (!c->database || c->table.empty()) return true;
  // stored_row says what the table's stored layout turned out to be. A label sheet or an
  // unreadable report is replaced only after a yes.
  if (c->stored_row == kDesignerStoredLabelSheet &&
      !AskYesNo(c, u"Replace the label layout of table " + Quoted(c->table) + u" with this report?"))
    return false;
  if (c->stored_row == kDesignerStoredUnreadable &&
      !AskYesNo(c, u"The stored report of table " + Quoted(c->table) +
                       u" could not be read. Replace it with this report?"))
    return false;
  if (!SaveDbbLayout(c->database, c->table, c->name, u"report", text, &error)) {
    Message(c, u"Report Designer", u"Failed to save the report: " + error, Ui::Msg_Ok | Ui::Msg_IconError);
    return false;
  }
  // The stored layout is now this report, so later saves do not ask again.
  c->stored_row = kDesignerStoredNone;
  c->modified = false;
  // The field's raw text is kept, not the trimmed or default name, because MayClose compares
  // against the raw text. A field left blank would otherwise look renamed after each save.
  if (c->name_field >= 0) c->name_text = Ui::GetGadgetText(c->name_field);
  Message(c, u"Saved", u"Report definition saved successfully.", Ui::Msg_Ok | Ui::Msg_IconInfo);
  return true;
}

// Blocks until the window closes. It returns 0 when the window or the context could not be made,
// else 1, whether or not anything was saved.
int64_t DBB_ReportDesigner(int64_t parent, sqlite3* database, const std::u16string& table,
                           const std::u16string& name) {
  int width = 960, height = 680;
  DesignWindowSizeOnDesktop(960, 680, kMinWidth, kMinHeight, &width, &height);
  const std::u16string title = name.empty() ? u"Report Designer" : u"Report Designer - " + name;
  const int window = OpenDesignWindow(
      parent, width, height, title, Ui::Window_SizeGadget | Ui::Window_MinimizeGadget | Ui::Window_MaximizeGadget);
  if (window < 0) return 0;
  Ui::SetWindowMinimumSize(window, kMinWidth, kMinHeight);
  const int host = Ui::ScrollAreaGadget(Ui::Any, Ui::Place{window, -1, 230, 48, 720, 600}, 720, 600, 10);
  ReportDesignerContext* c = DBB_ReportDesigner_New(host, window, database, table, name);
  if (!c) {
    Ui::CloseWindow(window);
    return 0;
  }
  DBB_ReportDesigner_AttachCanvas(c);
  CreateGadgets(c, window);
  std::u16string error;
  // A stored report shows its own name; a new one the name argument (empty: the default name).
  const bool opened = DBB_ReportDesigner_OpenStored(c, &error) == 1;
  // The stored name is used only when the name argument is empty. The field is filled from
  // name_text, so an untouched name does not count as a rename.
  c->name_text = opened && name.empty() ? c->name : name;
  if (c->name_field >= 0) Ui::SetGadgetText(c->name_field, c->name_text);
  DBB_ReportDesigner_LayoutGadgets(c, Ui::WindowWidth(window), Ui::WindowHeight(window));
  DBB_ReportDesigner_FillBandList(c);
  // Loading and laying out are not edits; tracking starts from here.
  c->modified = false;
  ReportDesignerContext* const previous = g_running;
  g_running = c;
  Ui::ModalDialog dialog;
  dialog.window = window;
  dialog.owner = parent > 0 ? int(parent) : -1;
  dialog.onEvent = [c](const Ui::UiEvent& e) { return HandleEvent(c, e); };
  if (c->stored_row == kDesignerStoredUnreadable)
    dialog.onShown = [c, error] {
      Message(c, u"Report Designer",
              u"The stored report of table " + Quoted(c->table) + u" could not be read: " + error,
              Ui::Msg_Ok | Ui::Msg_IconWarning);
    };
  Ui::RunModalDialog(dialog);
  // The earlier context is restored before this one is freed, so DBB_ReportDesigner_Running does
  // not hand out a freed pointer.
  g_running = previous;
  DBB_ReportDesigner_Free(c);
  return 1;
}

}  // namespace Dbb
