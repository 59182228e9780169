// The command table; see command_table.h.
#include "shell/commands/command_table.h"

#include <string_view>

#include "core/text/ascii_text.h"
#include "core/text/hotkey_text.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "shell/startup/main_loop.h"

namespace {

// One registered command. ownKey 0: the shortcut text is shown but another path handles the key
// (570 the window's own Del handling, 43/50 share Ctrl+Shift+F with 133, 68/69 share
// Ctrl+Shift+R with 123, 118 the window's own Ctrl+0), so no accelerator is installed.
struct CommandSpec {
  // Doubles as the index into CommandTable. RegisterCommand silently drops an id outside 1..600,
  // so a row with a larger id needs a larger kCommandTableSize first.
  int id;
  const char16_t* label;
  // Both shown to the user and parsed into the accelerator. A key name that KeyFromName does not
  // know still shows as text, but its key code is 0 and no accelerator is added.
  const char16_t* shortcut;
  bool ownKey = true;
};

// Row order carries no meaning, since RegisterCommands stores each row under its id; a repeated id
// would leave only its last row. Labels are not unique ("UTF-8" stands under reopen, open and
// save), so a command can be told apart only by its id. Where several rows show the same shortcut,
// one of them keeps ownKey true and the others pass false, so that InstallCommandShortcuts adds
// the key once.
constexpr CommandSpec kCommands[] = {
    // File and encodings.
    {Cmd_New, u"New", u"Ctrl+N"},
    {Cmd_Open, u"Open...", u"Ctrl+O"},
    {Cmd_Save, u"Save", u"Ctrl+S"},
    {Cmd_SaveAs, u"Save As...", u"Ctrl+Shift+S"},
    {Cmd_Print, u"Print...", u"Ctrl+P"},
    {Cmd_ReopenAutoDetect, u"Auto Detect", u""},
    {Cmd_ReopenUtf8, u"UTF-8", u""},
    {Cmd_ReopenUtf16Le, u"UTF-16 LE", u""},
    {Cmd_ReopenUtf16Be, u"UTF-16 BE", u""},
    {Cmd_ReopenAnsi, u"ANSI", u""},
    {Cmd_OpenAutoDetect, u"Auto Detect", u""},
    {Cmd_OpenUtf8, u"UTF-8", u""},
    {Cmd_OpenUtf16Le, u"UTF-16 LE", u""},
    {Cmd_OpenUtf16Be, u"UTF-16 BE", u""},
    {Cmd_OpenAnsi, u"ANSI", u""},
    {Cmd_SaveUtf8, u"UTF-8", u""},
    {Cmd_SaveUtf16Le, u"UTF-16 LE", u""},
    {Cmd_SaveUtf16Be, u"UTF-16 BE", u""},
    {Cmd_SaveAnsi, u"ANSI", u""},
    {Cmd_SaveUtf8Bom, u"UTF-8 BOM", u""},
    {Cmd_SaveUtf16Bom, u"UTF-16 BOM", u""},
    {Cmd_Exit, u"Exit", u""},
    {Cmd_AddToFavorites, u"Add to Favorites", u""},
    // Edit and find.
    {Cmd_Undo, u"Undo", u"Ctrl+Z"},
    {Cmd_Redo, u"Redo", u"Ctrl+Y"},
    {Cmd_Cut, u"Cut", u"Ctrl+X"},
    {Cmd_Copy, u"Copy", u"Ctrl+C"},
    {Cmd_Paste, u"Paste", u"Ctrl+V"},
    {Cmd_Delete, u"Delete", u"Del", false},
    {Cmd_SelectAll, u"Select All", u"Ctrl+A"},
    {Cmd_Find, u"Find...", u"Ctrl+F"},
    {Cmd_CommandPalette, u"Command Palette...", u"Ctrl+Shift+P"},
    {Cmd_FindNext, u"Find Next", u"F3"},
    {Cmd_FindPrevious, u"Find Previous", u"Shift+F3"},
    {Cmd_Replace, u"Replace...", u"Ctrl+H"},
    {Cmd_ReplaceAll, u"Replace All", u"Ctrl+Shift+H"},
    {Cmd_ApplySelectedResult, u"Apply Selected Result", u"Ctrl+Enter"},
    {Cmd_SetLineRange, u"Set Line Range...", u"Ctrl+L"},
    {Cmd_ClearLineRange, u"Clear Line Range", u"Ctrl+Shift+L"},
    {Cmd_GoToLine, u"Go to Line...", u"Ctrl+G"},
    {Cmd_Uppercase, u"UPPERCASE", u""},
    {Cmd_Lowercase, u"lowercase", u""},
    {Cmd_TitleCase, u"Title Case", u""},
    {Cmd_TrimTrailingWhitespace, u"Trim Trailing Whitespace", u""},
    {Cmd_RemoveDuplicateLines, u"Remove Duplicate Lines", u""},
    {Cmd_ToggleBookmark, u"Toggle Bookmark", u"Ctrl+F2"},
    {Cmd_NextBookmark, u"Next Bookmark", u"Alt+F2"},
    {Cmd_PreviousBookmark, u"Previous Bookmark", u"Alt+Shift+F2"},
    {Cmd_ClearAllBookmarks, u"Clear All Bookmarks", u""},
    {Cmd_DocumentStart, u"Document Start", u"Ctrl+Home"},
    {Cmd_DocumentEnd, u"Document End", u"Ctrl+End"},
    // View.
    {Cmd_NoWrap, u"No Wrap", u""},
    {Cmd_WrapByCharacters, u"Wrap by Characters", u""},
    {Cmd_WrapByWindow, u"Wrap by Window", u""},
    {Cmd_WrapByPage, u"Wrap by Page", u""},
    {Cmd_WrapLongLines, u"Wrap Long Lines", u""},
    {Cmd_ToggleWordWrap, u"Toggle Word Wrap", u"Ctrl+Alt+W"},
    {Cmd_FilterAsYouType, u"Filter-as-you-type", u"Ctrl+Shift+F", false},
    {Cmd_CsvTableMode, u"CSV Table Mode", u"Ctrl+Shift+C"},
    {Cmd_LiveTail, u"Live Tail", u"Ctrl+Shift+T"},
    {Cmd_ToggleIndentGuides, u"Toggle Indent Guides", u"Ctrl+Shift+I"},
    {Cmd_IncreaseFontSize, u"Increase Font Size", u"Ctrl+="},
    {Cmd_DecreaseFontSize, u"Decrease Font Size", u"Ctrl+-"},
    {Cmd_ResetFontSize, u"Reset Font Size", u"Ctrl+0", false},
    {Cmd_SplitOff, u"Split: Off", u"Ctrl+F6"},
    {Cmd_SplitVertical, u"Split: Vertical", u"F6"},
    {Cmd_SplitHorizontal, u"Split: Horizontal", u"Shift+F6"},
    {Cmd_MarkdownEditorOnly, u"Editor Only", u"Ctrl+Alt+1"},
    {Cmd_MarkdownSplit, u"Split", u"Ctrl+Alt+2"},
    {Cmd_MarkdownPreviewOnly, u"Preview Only", u"Ctrl+Alt+3"},
    // CSV and JSON.
    {Cmd_ExtractSelectedColumn, u"Extract Selected Column", u""},
    {Cmd_HideSelectedColumn, u"Hide Selected Column", u"Ctrl+Shift+-"},
    {Cmd_UnhideAllColumns, u"Unhide All Columns", u"Ctrl+Shift+="},
    {Cmd_FilterColumn, u"Filter Column...", u"Ctrl+Shift+F", false},
    {Cmd_ClearColumnFilter, u"Clear Column Filter", u"Ctrl+Shift+X"},
    {Cmd_FilterColumnOrFilterAsYouType, u"Filter Column / Filter-as-you-type", u"Ctrl+Shift+F"},
    {Cmd_SortAscending, u"Ascending", u"Alt+Shift+Up"},
    {Cmd_SortDescending, u"Descending", u"Alt+Shift+Down"},
    {Cmd_SortSelectedColumnAscending, u"CSV: Sort Selected Column Ascending", u""},
    {Cmd_SortSelectedColumnDescending, u"CSV: Sort Selected Column Descending", u""},
    {Cmd_ExportFilteredRows, u"Export Filtered Rows...", u"Ctrl+Shift+E"},
    {Cmd_DeleteVisibleRows, u"CSV: Delete Visible Rows", u""},
    {Cmd_DeleteHiddenRows, u"CSV: Delete Hidden Rows", u""},
    {Cmd_ReplaceInVisibleRows, u"CSV: Replace in Visible Rows Only...", u""},
    {Cmd_CopyVisibleRows, u"CSV: Copy Visible Rows", u""},
    {Cmd_NumberVisibleRows, u"CSV: Number Visible Rows (1..N)", u""},
    {Cmd_FillColumnWithValue, u"CSV: Fill Column with Value...", u""},
    {Cmd_ToggleFreezeHeader, u"Toggle Freeze Header", u"Ctrl+Shift+G"},
    {Cmd_EditCell, u"Edit Cell", u"F2"},
    {Cmd_CommitCellEdit, u"CSV: Commit Cell Edit", u""},
    {Cmd_CancelCellEdit, u"CSV: Cancel Cell Edit", u""},
    {Cmd_SqlQuery, u"SQL Query", u"Ctrl+Q"},
    {Cmd_JoinFiles, u"Join Files...", u""},
    {Cmd_CompareCsvFiles, u"Compare CSV Files...", u""},
    {Cmd_ClearCsvDiffHighlighting, u"Clear CSV Diff Highlighting", u""},
    {Cmd_CopyLastExportAsCli, u"CSV: Copy Last Export as CLI Command", u""},
    {Cmd_CopyColumnFilterAsCli, u"CSV: Copy Active Column Filter as CLI Command", u""},
    {Cmd_JsonOpenAsGrid, u"JSON: Open as Grid", u"Ctrl+Shift+J"},
    {Cmd_FormatJsonToNewTab, u"Format JSON to New Tab", u"Ctrl+J"},
    // Tabs.
    {Cmd_NextFile, u"Next File", u"Ctrl+PgDn"},
    {Cmd_PreviousFile, u"Previous File", u"Ctrl+PgUp"},
    {Cmd_Close, u"Close", u"Ctrl+W"},
    {Cmd_CloseAll, u"Close All", u"Ctrl+Shift+W"},
    {Cmd_GoToTab1, u"Go to Tab 1", u"Ctrl+1"},
    {Cmd_GoToTab2, u"Go to Tab 2", u"Ctrl+2"},
    {Cmd_GoToTab3, u"Go to Tab 3", u"Ctrl+3"},
    {Cmd_GoToTab4, u"Go to Tab 4", u"Ctrl+4"},
    {Cmd_GoToTab5, u"Go to Tab 5", u"Ctrl+5"},
    {Cmd_GoToTab6, u"Go to Tab 6", u"Ctrl+6"},
    {Cmd_GoToTab7, u"Go to Tab 7", u"Ctrl+7"},
    {Cmd_GoToTab8, u"Go to Tab 8", u"Ctrl+8"},
    {Cmd_GoToTab9, u"Go to Tab 9", u"Ctrl+9"},
    // Macros and scripts.
    {Cmd_StartMacroRecording, u"Start Macro Recording", u"Ctrl+Shift+R", false},
    {Cmd_StopMacroRecording, u"Stop Macro Recording", u"Ctrl+Shift+R", false},
    {Cmd_StartStopMacroRecording, u"Start/Stop Macro Recording", u"Ctrl+Shift+R"},
    {Cmd_PlayLastMacro, u"Play Last Macro", u"Ctrl+Shift+M"},
    {Cmd_SaveMacro, u"Save Macro...", u""},
    {Cmd_LoadMacro, u"Load Macro...", u""},
    {Cmd_EditMacroSteps, u"Edit Macro Steps...", u""},
    {Cmd_SetMacroRepeat, u"Set Macro Repeat...", u""},
    {Cmd_SetMacroHotkey, u"Set Macro Hotkey...", u""},
    {Cmd_RunScript, u"Run Script...", u""},
    {Cmd_OpenScriptsFolder, u"Open Scripts Folder", u""},
    {Cmd_ShowLastMacroAsScript, u"Show Last Macro as Script", u""},
    {Cmd_AssignScriptHotkey, u"Assign Script Hotkey...", u""},
    // Tools.
    {Cmd_CancelOperation, u"Cancel Operation", u"Esc"},
    {Cmd_DiffWithFile, u"Diff With File...", u"Ctrl+Alt+D"},
    {Cmd_SideBySideDiff, u"Side-by-Side Diff View...", u""},
    {Cmd_PreviousDiffHunk, u"Previous Diff Hunk", u"Shift+F7"},
    {Cmd_NextDiffHunk, u"Next Diff Hunk", u"F7"},
    {Cmd_Preferences, u"Preferences...", u"Ctrl+,"},
    {Cmd_LogFilterOff, u"Disable Log Filter", u"Ctrl+Alt+0"},
    {Cmd_LogFilterErrorsOnly, u"Errors only (ERROR+FATAL)", u"Ctrl+Alt+E"},
    {Cmd_LogFilterIncidents, u"Incidents Preset", u"Ctrl+Alt+I"},
    {Cmd_LogFilterProduction, u"Production Preset", u"Ctrl+Alt+P"},
    {Cmd_LogFilterAllLevels, u"All Levels", u"Ctrl+Alt+A"},
    {Cmd_NextError, u"Next Error", u"F8"},
    {Cmd_PreviousError, u"Previous Error", u"Shift+F8"},
    {Cmd_NextWarning, u"Next Warning", u"F9"},
    {Cmd_PreviousWarning, u"Previous Warning", u"Shift+F9"},
    {Cmd_NextVisibleLine, u"Next Visible Line", u""},
    {Cmd_PreviousVisibleLine, u"Previous Visible Line", u""},
    {Cmd_NextEncodingError, u"Next Encoding Error", u"F4"},
    {Cmd_PreviousEncodingError, u"Previous Encoding Error", u"Shift+F4"},
    {Cmd_BatchConvert, u"Batch Convert Encoding & EOL...", u""},
    {Cmd_SplitMergeDatasets, u"Split / Merge Datasets...", u""},
    {Cmd_LogReport, u"Log Analysis & Diagnostics Report...", u""},
    {Cmd_DataProfiler, u"Interactive Data Profiler...", u""},
    {Cmd_SmartValueInspector, u"Smart Value Inspector...", u"Shift+F2"},
    {Cmd_ExportSanitized, u"Export with Data Sanitization...", u""},
    {Cmd_HighlightRules, u"Highlighting & Alert Rules...", u""},
    {Cmd_CorrelateLogs, u"Correlate Logs by Time...", u""},
    {Cmd_ReloadPlugins, u"Reload Plugins", u""},
    {Cmd_BrowsePluginCatalog, u"Browse Plugin Catalog...", u""},
    {Cmd_OpenPluginsFolder, u"Open Plugins Directory...", u""},
    {Cmd_RecipesManager, u"Recipes Manager...", u""},
    {Cmd_RunRecipe, u"Run Recipe...", u""},
    {Cmd_NewRecipe, u"New Recipe...", u""},
    {Cmd_OpenRecipesFolder, u"Open Recipes Directory...", u""},
    {Cmd_DbBuilder, u"DB Builder...", u""},
    {Cmd_FileManager, u"File Manager...", u""},
    // Help.
    {Cmd_HelpContents, u"Help Contents", u"F1"},
    {Cmd_About, u"About", u""},
    {Cmd_CheckForUpdates, u"Check for Updates", u""},
};

// Guards the table accesses that take an id from a caller. The lower bound matters as much as the
// upper one: cast to size_t, an id of -1 would become a huge index.
bool ValidId(int id) { return id >= 1 && id < kCommandTableSize; }

// The key named last in a shortcut text, without modifiers; 0 when unknown.
int KeyFromName(const std::u16string& name) {
  struct Named {
    std::u16string_view name;
    int code;
  };
  // Spelled in capitals because the name is upper-cased before the comparison. "=" stands for the
  // key that Windows-style key codes call OEM plus, so "Ctrl+=" is the Increase Font Size key
  // without Shift.
  static constexpr Named kNames[] = {
      {u"UP", Ui::VK_Up},       {u"DOWN", Ui::VK_Down}, {u"PGUP", Ui::VK_Prior}, {u"PGDN", Ui::VK_Next},
      {u"HOME", Ui::VK_Home},   {u"END", Ui::VK_End},   {u"ENTER", Ui::VK_Return}, {u"ESC", Ui::VK_Escape},
      {u"DEL", Ui::VK_Delete},  {u"-", Ui::VK_OEM_Minus}, {u"=", Ui::VK_OEM_Plus}, {u",", Ui::VK_OEM_Comma},
  };
  // Makes the lookup independent of letter case: "PgDn" from the table becomes "PGDN" and matches.
  const std::u16string u = AsciiUpperCopy(name);
  for (const Named& n : kNames)
    if (u == n.name) return n.code;
  // The virtual-key number of a letter or digit is its ASCII code, so the character itself is the
  // result: "S" gives 0x53. This works only with the capital letter, which the upper-casing above
  // provides.
  if (u.size() == 1 && ((u[0] >= u'A' && u[0] <= u'Z') || (u[0] >= u'0' && u[0] <= u'9'))) return u[0];
  // A lone "F" was already returned as a letter, so two or three characters here mean a function
  // key. The length limit also keeps n to at most two digits.
  if (u.size() >= 2 && u.size() <= 3 && u[0] == u'F') {
    int n = 0;
    for (size_t i = 1; i < u.size(); ++i) {
      // Any other character after the F, as in "FX", makes the name unknown instead of giving a
      // number read halfway.
      if (u[i] < u'0' || u[i] > u'9') return 0;
      n = n * 10 + (u[i] - u'0');
    }
    // The function keys have consecutive codes. "F12" builds n as 1, then 12, and gives VK_F1 +
    // 11; "F0" and "F13" fall through to 0.
    if (n >= 1 && n <= 12) return Ui::VK_F1 + n - 1;
  }
  return 0;
}

}  // namespace

// Peels modifiers off the front until no separator is left, then looks up the rest as the key.
// "Ctrl+Shift+S" collects 0x20000 and 0x10000, finds 0x53 for "S" and returns 0x30053. Blanks are
// not trimmed, so "Ctrl + S" gives 0.
int CommandKeyCodeFromShortcut(const std::u16string& shortcutText) {
  if (shortcutText.empty()) return 0;
  int modifiers = 0;
  size_t start = 0;
  // The last part is the key; everything before it is a modifier. "Ctrl+-" splits at the first
  // "+" only, so the key part may itself be a punctuation character.
  while (true) {
    const size_t plus = shortcutText.find(u'+', start);
    // A plus sign at the very end is not taken as a separator. Together with the empty check
    // above, this means that the key part always holds at least one character.
    if (plus == std::u16string::npos || plus + 1 >= shortcutText.size()) break;
    const std::u16string part = AsciiUpperCopy(std::u16string_view(shortcutText).substr(start, plus - start));
    // An unknown modifier rejects the whole text. Skipping it would yield a valid code with fewer
    // modifiers and so bind a different key from the one shown.
    if (part == u"CTRL") modifiers |= Ui::KeyCtrl;
    else if (part == u"SHIFT") modifiers |= Ui::KeyShift;
    else if (part == u"ALT") modifiers |= Ui::KeyAlt;
    else return 0;
    start = plus + 1;
  }
  const int key = KeyFromName(shortcutText.substr(start));
  // Without a key the modifiers are dropped too. Ctrl alone would be 0x20000, which is not 0, and
  // InstallCommandShortcuts would add it as an accelerator.
  return key ? key | modifiers : 0;
}

// Writes every field of the entry, so registering an id again also puts its enabled flag back to 1
// until the command states are next refreshed.
void RegisterCommand(int id, const std::u16string& label, const std::u16string& shortcutText, int keyCode, int menuId) {
  if (!ValidId(id)) return;
  CommandEntry& e = CommandTable[size_t(id)];
  e.registered = 1;
  e.label = label;
  e.shortcutText = shortcutText;
  e.keyCode = keyCode;
  // Only a negative number is replaced by the id; 0 is stored as given. RegisterCommands passes -1
  // for its rows, so each of them is handled under its own id.
  e.menuId = menuId < 0 ? id : menuId;
  // A new entry starts out runnable, so commands work before the first UpdateCommandStates has
  // judged them.
  e.enabled = 1;
}

void RegisterCommands() {
  // The flag decides, not the contents of the table. An entry put in by RegisterCommand before
  // this first call is overwritten if its id is also in kCommands; one registered afterwards
  // stays.
  if (G_CommandsRegistered) return;
  G_CommandsRegistered = 1;
  for (const CommandSpec& c : kCommands) {
    const std::u16string shortcut = c.shortcut;
    // A row without its own key still keeps its shortcut text for menus; only the key code becomes
    // 0.
    RegisterCommand(c.id, c.label, shortcut, c.ownKey ? CommandKeyCodeFromShortcut(shortcut) : 0, -1);
  }
}

void ClearCommandTable() {
  // Entries are reset in place because the table has a fixed size. The enabled flags go back to 0
  // as well, but an unregistered entry still counts as runnable in IsCommandRunnable.
  for (CommandEntry& e : CommandTable) e = CommandEntry{};
  // Has to go with the reset above: with the flag still set, RegisterCommands would return at once
  // and the readers would see an empty table.
  G_CommandsRegistered = 0;
}

std::u16string CommandMenuLabel(int id) {
  RegisterCommands();
  if (!ValidId(id) || !CommandTable[size_t(id)].registered) return {};
  // Asked through CommandShortcutText rather than read from the entry, so that the macro command
  // shows its configured hotkey.
  const std::u16string shortcut = CommandShortcutText(id);
  const std::u16string& label = CommandTable[size_t(id)].label;
  // The tab character is left out along with an empty shortcut: Save gives "Save", a tab and
  // "Ctrl+S", while Exit gives just "Exit".
  return shortcut.empty() ? label : label + u'\t' + shortcut;
}

std::u16string CommandShortcutText(int id) {
  RegisterCommands();
  if (!ValidId(id)) return {};
  // Read anew on each call, so a changed hotkey shows up without registering the command again.
  // The text stored in the entry is not used for this id.
  if (id == Cmd_PlayLastMacro) return MacroHotkeyText();
  return CommandTable[size_t(id)].shortcutText;
}

int IsCommandRunnable(int id) {
  RegisterCommands();
  // Numbers outside the table, such as 9001 and 9002 for Tab and Shift+Tab, have no flag that
  // could forbid them and so pass.
  if (!ValidId(id)) return 1;
  const CommandEntry& e = CommandTable[size_t(id)];
  // An id inside the range but never registered, such as the recent files items 195..204, also
  // counts as runnable; its flag is 0 merely because nobody set it.
  return e.registered && !e.enabled ? 0 : 1;
}

void InstallCommandShortcuts(int window) {
  if (window < 1) return;
  RegisterCommands();
  for (int id = 1; id < kCommandTableSize; ++id) {
    const CommandEntry& e = CommandTable[size_t(id)];
    // Commands whose key another path handles have key code 0 and are skipped here, as are those
    // without a shortcut.
    if (e.registered && e.keyCode != 0) Ui::AddKeyboardShortcut(window, e.keyCode, id);
  }
  // The two Tab keys fire ids beyond the table, so they have no label, menu entry or enabled flag.
  Ui::AddKeyboardShortcut(window, Ui::VK_Tab, Shortcut_EditorTab);
  Ui::AddKeyboardShortcut(window, Ui::VK_Tab | Ui::KeyShift, Shortcut_EditorShiftTab);
  // Redo's second key, as on every Linux desktop.
  Ui::AddKeyboardShortcut(window, Ui::VK_Z | Ui::KeyCtrl | Ui::KeyShift, Cmd_Redo);
  // The lambda captures nothing and therefore stays valid after this function returns. It passes
  // the shortcut's id on to MenuShortcutTakesKey and turns the number it gets back into a yes or
  // no.
  Ui::SetKeyboardShortcutGate(window, [](int id) { return MenuShortcutTakesKey(id) != 0; });
}

std::u16string CommandLabelWithoutEllipsis(int id) {
  RegisterCommands();
  if (!ValidId(id)) return {};
  // A copy, because the shortening below must not change the label that the menus show.
  std::u16string label = CommandTable[size_t(id)].label;
  // The length is checked first, since size() - 3 would wrap around for a shorter label. Only dots
  // at the end go: "Open..." becomes "Open" and "Exit" stays as it is.
  if (label.size() >= 3 && label.compare(label.size() - 3, 3, u"...") == 0) label.resize(label.size() - 3);
  return label;
}
