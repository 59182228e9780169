// The search results panel's controls; see search_panel_window.h.
#include "search/ui/search_panel_window.h"

#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_requesters.h"
#include "search/editor/results/search_panel.h"
#include "search/editor/results/search_results.h"
#include "search/editor/results/search_slots.h"

namespace {

// Connects the results panel's gadgets with the search code in both directions.
// RegisterSearchPanelWindow fills the slots through which that code reads and updates the gadgets
// and asks the user; InstallSearchPanelControls gives the list its row texts and sends gadget
// events to OnListEvent and OnControlEvent, which pass them on to the SearchPanel functions. The
// slots that touch a gadget test for it at each call, so they may be registered before the gadgets
// exist, whereas the installation does nothing without the list.
constexpr int kResultsList = 16;

// True while fillChooser rebuilds the items, so that change events raised by the filling are not
// taken for a choice of the user.
bool g_fillingChooser = false;
// The resting value is -2 because -1 already means that no row is selected.
int64_t g_rowOfLastChange = -2;  // the list reports a click's selection change before the click

// The GUI context is tested first, so without one no gadget is looked up.
bool Live(int gadget) { return Ui::HasGuiContext() && Ui::IsGadget(gadget); }

bool OnListEvent(const Ui::UiEvent& e) {
  switch (e.type) {
    case Ui::TypeChange: {
      const int64_t row = Ui::GetGadgetState(kResultsList);
      g_rowOfLastChange = row;
      SearchPanel_ActivateListRow(row, 1);
      return true;
    }
    case Ui::TypeLeftClick: {
      const int64_t row = int64_t(e.data);
      // A click on an unselected row 5 arrives twice: the change stores 5 and activates the row,
      // then the click finds 5 and only resets the mark. The next click on row 5 brings no change,
      // finds -2 and activates the row again.
      if (row == g_rowOfLastChange) {
        g_rowOfLastChange = -2;
        return true;  // already activated by its selection change
      }
      SearchPanel_ActivateListRow(row, 1);
      return true;
    }
    case Ui::TypeLeftDoubleClick:
      SearchPanel_ActivateListRow(int64_t(e.data), 0);
      return true;
    case Ui::TypeKeyDown:
      // Enter and Space count only without modifiers, and the key is consumed only if the panel
      // reports that it used it.
      if (e.modifiers == 0 && (e.keyCode == Ui::VK_Return || e.keyCode == Ui::VK_Space))
        return SearchPanel_HandleListKey(e.keyCode == Ui::VK_Return ? kPanelKeyEnter : kPanelKeySpace,
                                         Ui::GetGadgetState(kResultsList)) != 0;
      return false;
    default:
      return false;
  }
}

bool OnControlEvent(int gadget, const Ui::UiEvent& e) {
  if (gadget == Gadget_ResultSetChooser) {
    if (e.type != Ui::TypeChange || g_fillingChooser) return false;
    SearchPanel_HandleControl(gadget, Ui::GetGadgetState(gadget));
    return true;
  }
  if (gadget == Gadget_ResultsFilter) {
    if (e.type != Ui::TypeChange) return false;
    // No state is passed for the text field, only -1; its text can be read through the filterText
    // slot.
    SearchPanel_HandleControl(gadget, -1);
    return true;
  }
  // The remaining gadgets act on a left click alone; their other events are passed over.
  if (e.type != Ui::TypeLeftClick) return false;
  SearchPanel_HandleControl(gadget, -1);
  return true;
}

}  // namespace

void RegisterSearchPanelWindow() {
  SearchPanelUiSlots& ui = G_SearchPanelUi;
  ui.filterText = [] { return Live(Gadget_ResultsFilter) ? Ui::GetGadgetText(Gadget_ResultsFilter) : std::u16string(); };
  ui.setListRowCount = [](int64_t rows) {
    if (!Live(kResultsList)) return;
    // The list is told only how many rows there are; their texts come from the provider set in
    // InstallSearchPanelControls.
    Ui::SetVirtualListRowCount(kResultsList, rows);
    Ui::RepaintGadgetNow(kResultsList);
  };
  ui.selectedRow = [] { return Live(kResultsList) ? Ui::GetGadgetState(kResultsList) : int64_t(-1); };
  ui.selectRow = [](int64_t row) {
    if (Live(kResultsList)) Ui::SetGadgetState(kResultsList, row);
  };
  ui.setHeaderText = [](const std::u16string& text) {
    if (Live(Gadget_ResultsHeader)) Ui::SetGadgetText(Gadget_ResultsHeader, text);
  };
  ui.chooserText = [] {
    return Live(Gadget_ResultSetChooser) ? Ui::GetGadgetText(Gadget_ResultSetChooser) : std::u16string();
  };
  ui.fillChooser = [](const std::vector<std::u16string>& titles, int selected) {
    if (!Live(Gadget_ResultSetChooser)) return;
    g_fillingChooser = true;
    Ui::ClearGadgetItems(Gadget_ResultSetChooser);
    for (const std::u16string& t : titles) Ui::AddGadgetItem(Gadget_ResultSetChooser, -1, t);
    // The selection is set while the flag is still up, so it does not come back as a change
    // either.
    Ui::SetGadgetState(Gadget_ResultSetChooser, selected);
    g_fillingChooser = false;
  };
  G_SearchShellSlots.informationBox = [](const std::u16string& title, const std::u16string& text) {
    Ui::MessageRequester(title, text, Ui::Msg_Ok | Ui::Msg_IconInfo);
  };
  SearchPromptSlots& ask = G_SearchPrompts;
  ask.pickFolder = [](const std::u16string& title, const std::u16string& initial) {
    return Ui::PathRequester(title, initial);
  };
  ask.inputText = [](const std::u16string& title, const std::u16string& prompt, const std::u16string& initial,
                     std::u16string* answer) {
    const Ui::TextChoice choice = Ui::InputRequester(title, prompt, initial);
    // The text is handed over even after a cancel, so callers must go by the returned value and
    // not by the answer.
    if (answer) *answer = choice.text;
    return !choice.cancelled;
  };
  ask.askYesNo = [](const std::u16string& title, const std::u16string& text, bool warning) {
    // Only Yes gives true; every other way of leaving the box counts as no.
    return Ui::MessageRequester(title, text, Ui::Msg_YesNo | (warning ? Ui::Msg_IconWarning : Ui::Msg_IconInfo)) ==
           Ui::Answer_Yes;
  };
  ask.errorBox = [](const std::u16string& title, const std::u16string& text) {
    Ui::MessageRequester(title, text, Ui::Msg_Ok | Ui::Msg_IconError);
  };
}

void InstallSearchPanelControls() {
  if (!Live(kResultsList)) return;
  Ui::SetVirtualListProvider(kResultsList,
                             [](int64_t row, int column) { return SearchPanel_FormatRowText(-1, row, column); });
  Ui::SetGadgetEventFilter(kResultsList, OnListEvent);
  // Each filter captures its gadget number by value, because it is called long after this loop has
  // ended.
  for (int gadget : {int(Gadget_ResultSetChooser), int(Gadget_ResultsFilter), int(Gadget_ResultsCollapse),
                     int(Gadget_ResultsExpand), int(Gadget_ResultsExport), int(Gadget_ResultsClear)})
    if (Live(gadget)) Ui::SetGadgetEventFilter(gadget, [gadget](const Ui::UiEvent& e) { return OnControlEvent(gadget, e); });
  // Runs last, once the list can supply its rows and the controls have their filters.
  SearchPanel_RefreshHeader();
}
