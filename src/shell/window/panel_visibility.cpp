// Panel visibility; see panel_visibility.h.
#include "shell/window/panel_visibility.h"

#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_states.h"
#include "shell/window/control_numbers.h"
#include "shell/window/editor_focus.h"
#include "search/editor/results/search_panel.h"
#include "tabular/editor/rows/csv_projections.h"
#include "core/document/settings_record.h"
#include "shell/startup/session_registry.h"

#include "core/document/session/editor_session.h"
#include "shell/window/main_window.h"

namespace {

void Layout(EditorSession* s) {
  LayoutMainWindow(s);
}
bool Live(int gadget) { return gadget >= 0 && Ui::HasGuiContext() && Ui::IsGadget(gadget); }

// Whether the keyboard focus is on the SQL bar or one of its controls (or on nothing: a hidden
// control lost it).
bool FocusInSqlBar() {
  if (!Live(Gadget_SqlBar)) return false;
  for (int g = Ui::GetActiveGadget(); g >= 0; g = Ui::GadgetParent(g))
    if (g == Gadget_SqlBar) return true;
  return Ui::GetActiveGadget() < 0;
}

}  // namespace

void SetSqlBarVisible(int show) {
  // Closing the bar from its own controls (Esc in the field, the Close button) hands the keys
  // back to the editor; a focus elsewhere (the find bar, a dialog) stays where it is.
  const bool focusInBar = !show && G_SqlBarVisible && FocusInSqlBar();
  G_SqlBarVisible = show ? 1 : 0;
  EditorSession* s = CurrentSession();
  Layout(s);
  if (focusInBar) FocusEditorView(s);
  if (G_SqlBarVisible) {
    if (Live(Gadget_SqlField)) Ui::SetActiveGadget(Gadget_SqlField);
    if (G_CommandServices.applySqlBarTheme) G_CommandServices.applySqlBarTheme();
  } else if (s) {
    ClearCsvRowMap(s);
    UpdateCommandStates(s);
  }
  if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
}

namespace {

// The results panel follows the editor's theme (the runtime's default palette is light).
void ApplyResultsPanelColors() {
  const ThemeConfig& t = AppConfig.Theme;
  const struct {
    int gadget;
    int64_t back, front;
  } parts[] = {{Gadget_ResultsPanel, t.TabBarBgColor, t.TabBarActiveTextColor},
               {Gadget_SearchResultsList, t.BgColor, t.TextColor},
               {Gadget_ResultsHeader, t.TabBarBgColor, t.TabBarActiveTextColor},
               {Gadget_ResultsFilter, t.CommandPaletteInputBgColor, t.CommandPaletteInputTextColor}};
  for (const auto& p : parts) {
    if (!Live(p.gadget)) continue;
    Ui::SetGadgetColor(p.gadget, Ui::Color_Back, int(p.back));
    Ui::SetGadgetColor(p.gadget, Ui::Color_Front, int(p.front));
  }
}

}  // namespace

void SetResultsPanelVisible(EditorSession* s, int visible) {
  G_ResultsPanelVisible = visible ? 1 : 0;
  if (G_ResultsPanelVisible) ApplyResultsPanelColors();
  const int panel = Live(Gadget_ResultsPanel) ? int(Gadget_ResultsPanel) : int(Gadget_SearchResultsList);
  if (Live(panel)) Ui::HideGadget(panel, !G_ResultsPanelVisible);
  RequestStatusRefresh();
  Layout(s);
  UpdateCommandStates(s);
}

void ShowGadgetPair(int first, int second, int show) {
  for (int gadget : {first, second})
    if (Live(gadget)) Ui::HideGadget(gadget, !show);
}

void RequestStatusRefresh() { G_StatusRefreshRequested = 1; }
