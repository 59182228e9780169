// Start-up wiring of script runs; see scripting_wiring.h.
#include "app/scripting_wiring.h"

#include "core/document/background/deferred_jobs.h"
#include "core/document/session/editor_session.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "scripting/callback_table.h"
#include "scripting/hotkeys/script_hotkey_file.h"
#include "scripting/plugins/plugin_loader.h"
#include "scripting/runs/script_files.h"
#include "scripting/runs/script_runs.h"
#include "scripting/ui/hotkeys/script_hotkey_commands.h"
#include "scripting/ui/recipes/recipe_dialogs.h"
#include "scripting/ui/recipes/recipes_manager_window.h"
#include "scripting/ui/script_commands_ui.h"
#include "search/editor/results/search_panel.h"
#include "search/editor/results/search_results.h"
#include "search/editor/results/search_slots.h"
#include "shell/bars/status_messages.h"
#include "shell/commands/command_table.h"
#include "shell/settings/hotkeys.h"
#include "shell/startup/editor_startup.h"
#include "shell/palette/command_palette.h"

namespace {

// One group per run: its row is the header ("[Script] name | N ms | SUCCESS | Output /
// Details"), its matches the output lines (name | line | - | text).
void ShowInResultsPanel(const ScriptOutput& out) {
  EditorSession* active = GetSessionOrActive(nullptr);
  const std::u16string name = Utf8ToUtf16(out.name);
  // A run named tidy that took 120 ms without an error gives "[Script] tidy | 120 ms | SUCCESS |
  // Output / Details".
  const std::u16string header = u"[Script] " + name + u" | " + FormatIntU16(out.elapsedMs) + u" ms | " +
                                (out.error ? u"ERROR" : u"SUCCESS") + u" | Output / Details";
  // Has to come before the new result set is begun, since it clears the results for the operation
  // that starts here.
  ClearResultsForNewOperation();
  // Without output lines there is no group: the set's title carries the header.
  const int set = SearchPanel_BeginResultSet(out.rows.empty() ? header : u"[Script] " + name);
  for (const ScriptOutputRow& row : out.rows)
    SearchPanel_AddMatch(set, u"[Script] " + name, header, u"", 0, 0, 0, row.lineNumber - 1, -1,
                         Utf8ToUtf16(row.text), kGroupOpenTab, active, -1);
  SearchPanel_SetGroupRowLabel(set, 0, name);
  // Refreshed once after all rows are added, not per row.
  RefreshSearchResultsList();
  // The slot is filled by WireSearchTools; while it is empty the results are still stored, but the
  // panel is not brought up.
  if (G_SearchShellSlots.setResultsPanelVisible) G_SearchShellSlots.setResultsPanelVisible(active, 1);
}

}  // namespace

// Gives the script engine its outlets in the program: the results panel for output, the command
// table and hotkey texts for script commands, and the status line for plugin reloads. The
// functions are stored directly where their signatures fit the slot.
void WireScriptRuns() {
  G_ScriptOutputSlots.showResults = ShowInResultsPanel;
  G_AbortRunningScriptSlot = RequestScriptAbort;
  G_ScriptCommandSlots.hotkeyOwnerText = HotkeyOwnerText;
  G_ScriptCommandSlots.registerCommand = RegisterCommand;
  G_EditorWindowSlots.registerScriptHotkeys = RegisterScriptHotkeys;

  // The slot carries only the text, so the display time of 2500 ms is fixed here.
  G_PluginReloadStatusSlot = [](const std::u16string& text) { ShowStatusMessage(text, 2500); };
}
