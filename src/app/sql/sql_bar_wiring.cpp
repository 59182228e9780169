// The SQL bar's slots; see sql_bar_wiring.h.
#include "app/sql/sql_bar_wiring.h"

#include "cli/copy/cli_copy_command.h"
#include "sql/bar/sql_history_list.h"
#include "sql/ui/bar/sql_bar_colors.h"
#include "sql/ui/bar/sql_bar_events.h"
#include "sql/ui/bar/sql_bar_run.h"
#include "sql/ui/bar/sql_completion_popup.h"
#include "shell/bars/status_messages.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_states.h"
#include "shell/startup/session_registry.h"
#include "shell/window/control_events.h"
#include "shell/window/main_window_slots.h"
#include "shell/window/panel_visibility.h"

// The slots work in both directions: through G_SqlBarSlots the bar reaches the shell's session,
// command states and visibility, while the main window and the commands call into the bar through
// the others.
void WireSqlBar() {
  G_SqlBarSlots.activeSession = [] { return CurrentSession(); };
  G_SqlBarSlots.updateCommandStates = UpdateCommandStates;
  G_SqlBarSlots.setSqlBarVisible = SetSqlBarVisible;
  G_SqlBarSlots.copySqlCliCommand = [](const std::u16string& input, const std::u16string& query, int modified) {
    // The copy's outcome comes back as text. An empty text shows nothing, so whatever the status
    // line holds at that moment stays.
    const std::u16string status = CopyCliCommand(BuildSqlCliCommand(input, query, u""), u"SQL", modified);
    if (!status.empty()) ShowStatusMessage(status, 0);
  };
  G_ControlEventSlots.sqlBarControlEvent = HandleSqlBarControlEvent;
  // Called once the bar's controls exist (and on every theme change): the field gets its keys,
  // and the recall list starts from the history the settings file loaded.
  G_MainWindowSlots.applySqlBarTheme = [] {
    static bool started = false;
    // The slot runs again on each theme change, so the static flag limits the rebuild to the first
    // call; the later ones only install the field filter and apply the colours.
    if (!started) RebuildSqlHistoryArray();
    started = true;
    InstallSqlBarFieldFilter();
    ApplySqlBarTheme();
  };
  G_MainWindowSlots.sqlBarExpanded = SqlBarExpanded;
  G_MainWindowSlots.sqlCompletionVisible = SqlCompletionVisible;
  G_MainWindowSlots.layoutSqlCompletionPopup = LayoutSqlCompletionPopup;
  G_MainWindowSlots.hideSqlCompletionPopup = HideSqlCompletionPopup;
  // Commands get the plain colouring function, without the first-call history rebuild that the
  // main window's slot of the same name does.
  G_CommandServices.applySqlBarTheme = ApplySqlBarTheme;
  G_CommandServices.recolorSqlBar = RecolorSqlBar;
  G_CommandServices.pasteIntoSqlBar = PasteIntoSqlBar;
  G_CommandServices.focusSqlBarQuery = FocusSqlBarQuery;
  G_CommandServices.sqlBarEscape = HandleSqlBarEscape;
}
