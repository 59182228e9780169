// The command table; see command_table.h.
#include "shell/commands/command_table.h"

#include <string_view>

#include "core/text/hotkey_text.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "shell/startup/main_loop.h"

namespace {

// One registered command. ownKey 0: the shortcut text is shown but another path handles the key
// (570 the window's own Del handling, 43/50 share Ctrl+Shift+F with 133, 68/69 share
// Ctrl+Shift+R with 123, 118 the window's own Ctrl+0), so no accelerator is installed.
struct CommandSpec {
  int id;
  const char16_t* label;
  const char16_t* shortcut;
  bool ownKey = true;
};

constexpr CommandSpec kCommands[] = {
    // File and encodings.
    {1, u"New", u"Ctrl+N"},
    {2, u"Open...", u"Ctrl+O"},
    {3, u"Save", u"Ctrl+S"},
    {4, u"Save As...", u"Ctrl+Shift+S"},
    {5, u"Print...", u"Ctrl+P"},
    {6, u"Auto Detect", u""},
    {7, u"UTF-8", u""},
    {8, u"UTF-16 LE", u""},
    {9, u"UTF-16 BE", u""},
    {10, u"ANSI", u""},
    {11, u"Auto Detect", u""},
    {12, u"UTF-8", u""},
    {13, u"UTF-16 LE", u""},
    {14, u"UTF-16 BE", u""},
    {15, u"ANSI", u""},
    {16, u"UTF-8", u""},
    {17, u"UTF-16 LE", u""},
    {18, u"UTF-16 BE", u""},
    {19, u"ANSI", u""},
    {20, u"UTF-8 BOM", u""},
    {21, u"UTF-16 BOM", u""},
    {22, u"Exit", u""},
    {134, u"Add to Favorites", u""},
    // Edit and find.
    {23, u"Undo", u"Ctrl+Z"},
    {24, u"Redo", u"Ctrl+Y"},
    {25, u"Cut", u"Ctrl+X"},
    {26, u"Copy", u"Ctrl+C"},
    {27, u"Paste", u"Ctrl+V"},
    {570, u"Delete", u"Del", false},
    {28, u"Select All", u"Ctrl+A"},
    {29, u"Find...", u"Ctrl+F"},
    {30, u"Command Palette...", u"Ctrl+Shift+P"},
    {31, u"Find Next", u"F3"},
    {32, u"Find Previous", u"Shift+F3"},
    {33, u"Replace...", u"Ctrl+H"},
    {34, u"Replace All", u"Ctrl+Shift+H"},
    {35, u"Apply Selected Result", u"Ctrl+Enter"},
    {36, u"Set Line Range...", u"Ctrl+L"},
    {37, u"Clear Line Range", u"Ctrl+Shift+L"},
    {580, u"Go to Line...", u"Ctrl+G"},
    {581, u"UPPERCASE", u""},
    {582, u"lowercase", u""},
    {583, u"Title Case", u""},
    {584, u"Trim Trailing Whitespace", u""},
    {585, u"Remove Duplicate Lines", u""},
    {586, u"Toggle Bookmark", u"Ctrl+F2"},
    {587, u"Next Bookmark", u"Alt+F2"},
    {588, u"Previous Bookmark", u"Alt+Shift+F2"},
    {589, u"Clear All Bookmarks", u""},
    {89, u"Document Start", u"Ctrl+Home"},
    {119, u"Document End", u"Ctrl+End"},
    // View.
    {38, u"No Wrap", u""},
    {39, u"Wrap by Characters", u""},
    {40, u"Wrap by Window", u""},
    {41, u"Wrap by Page", u""},
    {42, u"Wrap Long Lines", u""},
    {122, u"Toggle Word Wrap", u"Ctrl+Alt+W"},
    {43, u"Filter-as-you-type", u"Ctrl+Shift+F", false},
    {44, u"CSV Table Mode", u"Ctrl+Shift+C"},
    {45, u"Live Tail", u"Ctrl+Shift+T"},
    {46, u"Toggle Indent Guides", u"Ctrl+Shift+I"},
    {120, u"Increase Font Size", u"Ctrl+="},
    {121, u"Decrease Font Size", u"Ctrl+-"},
    {118, u"Reset Font Size", u"Ctrl+0", false},
    {56, u"Split: Off", u"Ctrl+F6"},
    {57, u"Split: Vertical", u"F6"},
    {58, u"Split: Horizontal", u"Shift+F6"},
    {86, u"Editor Only", u"Ctrl+Alt+1"},
    {87, u"Split", u"Ctrl+Alt+2"},
    {88, u"Preview Only", u"Ctrl+Alt+3"},
    // CSV and JSON.
    {47, u"Extract Selected Column", u""},
    {48, u"Hide Selected Column", u"Ctrl+Shift+-"},
    {49, u"Unhide All Columns", u"Ctrl+Shift+="},
    {50, u"Filter Column...", u"Ctrl+Shift+F", false},
    {51, u"Clear Column Filter", u"Ctrl+Shift+X"},
    {133, u"Filter Column / Filter-as-you-type", u"Ctrl+Shift+F"},
    {52, u"Ascending", u"Alt+Shift+Up"},
    {53, u"Descending", u"Alt+Shift+Down"},
    {54, u"CSV: Sort Selected Column Ascending", u""},
    {55, u"CSV: Sort Selected Column Descending", u""},
    {63, u"Export Filtered Rows...", u"Ctrl+Shift+E"},
    {550, u"CSV: Delete Visible Rows", u""},
    {551, u"CSV: Delete Hidden Rows", u""},
    {552, u"CSV: Replace in Visible Rows Only...", u""},
    {553, u"CSV: Copy Visible Rows", u""},
    {554, u"CSV: Number Visible Rows (1..N)", u""},
    {555, u"CSV: Fill Column with Value...", u""},
    {101, u"Toggle Freeze Header", u"Ctrl+Shift+G"},
    {102, u"Edit Cell", u"F2"},
    {103, u"CSV: Commit Cell Edit", u""},
    {104, u"CSV: Cancel Cell Edit", u""},
    {135, u"SQL Query", u"Ctrl+Q"},
    {136, u"Join Files...", u""},
    {137, u"Compare CSV Files...", u""},
    {138, u"Clear CSV Diff Highlighting", u""},
    {205, u"CSV: Copy Last Export as CLI Command", u""},
    {206, u"CSV: Copy Active Column Filter as CLI Command", u""},
    {139, u"JSON: Open as Grid", u"Ctrl+Shift+J"},
    {76, u"Format JSON to New Tab", u"Ctrl+J"},
    // Tabs.
    {59, u"Next File", u"Ctrl+PgDn"},
    {60, u"Previous File", u"Ctrl+PgUp"},
    {61, u"Close", u"Ctrl+W"},
    {62, u"Close All", u"Ctrl+Shift+W"},
    {124, u"Go to Tab 1", u"Ctrl+1"},
    {125, u"Go to Tab 2", u"Ctrl+2"},
    {126, u"Go to Tab 3", u"Ctrl+3"},
    {127, u"Go to Tab 4", u"Ctrl+4"},
    {128, u"Go to Tab 5", u"Ctrl+5"},
    {129, u"Go to Tab 6", u"Ctrl+6"},
    {130, u"Go to Tab 7", u"Ctrl+7"},
    {131, u"Go to Tab 8", u"Ctrl+8"},
    {132, u"Go to Tab 9", u"Ctrl+9"},
    // Macros and scripts.
    {68, u"Start Macro Recording", u"Ctrl+Shift+R", false},
    {69, u"Stop Macro Recording", u"Ctrl+Shift+R", false},
    {123, u"Start/Stop Macro Recording", u"Ctrl+Shift+R"},
    {70, u"Play Last Macro", u"Ctrl+Shift+M"},
    {71, u"Save Macro...", u""},
    {72, u"Load Macro...", u""},
    {73, u"Edit Macro Steps...", u""},
    {74, u"Set Macro Repeat...", u""},
    {75, u"Set Macro Hotkey...", u""},
    {140, u"Run Script...", u""},
    {141, u"Open Scripts Folder", u""},
    {142, u"Show Last Macro as Script", u""},
    {143, u"Assign Script Hotkey...", u""},
    // Tools.
    {77, u"Cancel Operation", u"Esc"},
    {78, u"Diff With File...", u"Ctrl+Alt+D"},
    {79, u"Side-by-Side Diff View...", u""},
    {80, u"Previous Diff Hunk", u"Shift+F7"},
    {81, u"Next Diff Hunk", u"F7"},
    {82, u"Preferences...", u"Ctrl+,"},
    {90, u"Disable Log Filter", u"Ctrl+Alt+0"},
    {91, u"Errors only (ERROR+FATAL)", u"Ctrl+Alt+E"},
    {92, u"Incidents Preset", u"Ctrl+Alt+I"},
    {93, u"Production Preset", u"Ctrl+Alt+P"},
    {94, u"All Levels", u"Ctrl+Alt+A"},
    {95, u"Next Error", u"F8"},
    {96, u"Previous Error", u"Shift+F8"},
    {97, u"Next Warning", u"F9"},
    {98, u"Previous Warning", u"Shift+F9"},
    {99, u"Next Visible Line", u""},
    {100, u"Previous Visible Line", u""},
    {560, u"Next Encoding Error", u"F4"},
    {561, u"Previous Encoding Error", u"Shift+F4"},
    {562, u"Batch Convert Encoding & EOL...", u""},
    {563, u"Split / Merge Datasets...", u""},
    {564, u"Log Analysis & Diagnostics Report...", u""},
    {565, u"Interactive Data Profiler...", u""},
    {566, u"Smart Value Inspector...", u"Shift+F2"},
    {567, u"Export with Data Sanitization...", u""},
    {571, u"Highlighting & Alert Rules...", u""},
    {572, u"Correlate Logs by Time...", u""},
    {573, u"Reload Plugins", u""},
    {574, u"Browse Plugin Catalog...", u""},
    {575, u"Open Plugins Directory...", u""},
    {576, u"Recipes Manager...", u""},
    {577, u"Run Recipe...", u""},
    {578, u"New Recipe...", u""},
    {579, u"Open Recipes Directory...", u""},
    {590, u"DB Builder...", u""},
    {591, u"File Manager...", u""},
    // Help.
    {84, u"Help Contents", u"F1"},
    {85, u"About", u""},
    {115, u"Check for Updates", u""},
};

bool ValidId(int id) { return id >= 1 && id < kCommandTableSize; }

std::u16string Upper(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  return out;
}

// The key named last in a shortcut text, without modifiers; 0 when unknown.
int KeyFromName(const std::u16string& name) {
  struct Named {
    std::u16string_view name;
    int code;
  };
  static constexpr Named kNames[] = {
      {u"UP", Ui::VK_Up},       {u"DOWN", Ui::VK_Down}, {u"PGUP", Ui::VK_Prior}, {u"PGDN", Ui::VK_Next},
      {u"HOME", Ui::VK_Home},   {u"END", Ui::VK_End},   {u"ENTER", Ui::VK_Return}, {u"ESC", Ui::VK_Escape},
      {u"DEL", Ui::VK_Delete},  {u"-", Ui::VK_OEM_Minus}, {u"=", Ui::VK_OEM_Plus}, {u",", Ui::VK_OEM_Comma},
  };
  const std::u16string u = Upper(name);
  for (const Named& n : kNames)
    if (u == n.name) return n.code;
  if (u.size() == 1 && ((u[0] >= u'A' && u[0] <= u'Z') || (u[0] >= u'0' && u[0] <= u'9'))) return u[0];
  if (u.size() >= 2 && u.size() <= 3 && u[0] == u'F') {
    int n = 0;
    for (size_t i = 1; i < u.size(); ++i) {
      if (u[i] < u'0' || u[i] > u'9') return 0;
      n = n * 10 + (u[i] - u'0');
    }
    if (n >= 1 && n <= 12) return Ui::VK_F1 + n - 1;
  }
  return 0;
}

}  // namespace

int CommandKeyCodeFromShortcut(const std::u16string& shortcutText) {
  if (shortcutText.empty()) return 0;
  int modifiers = 0;
  size_t start = 0;
  // The last part is the key; everything before it is a modifier. "Ctrl+-" splits at the first
  // "+" only, so the key part may itself be a punctuation character.
  while (true) {
    const size_t plus = shortcutText.find(u'+', start);
    if (plus == std::u16string::npos || plus + 1 >= shortcutText.size()) break;
    const std::u16string part = Upper(std::u16string_view(shortcutText).substr(start, plus - start));
    if (part == u"CTRL") modifiers |= Ui::KeyCtrl;
    else if (part == u"SHIFT") modifiers |= Ui::KeyShift;
    else if (part == u"ALT") modifiers |= Ui::KeyAlt;
    else return 0;
    start = plus + 1;
  }
  const int key = KeyFromName(shortcutText.substr(start));
  return key ? key | modifiers : 0;
}

void RegisterCommand(int id, const std::u16string& label, const std::u16string& shortcutText, int keyCode, int menuId) {
  if (!ValidId(id)) return;
  CommandEntry& e = CommandTable[size_t(id)];
  e.registered = 1;
  e.label = label;
  e.shortcutText = shortcutText;
  e.keyCode = keyCode;
  e.menuId = menuId < 0 ? id : menuId;
  e.enabled = 1;
}

void RegisterCommands() {
  if (G_CommandsRegistered) return;
  G_CommandsRegistered = 1;
  for (const CommandSpec& c : kCommands) {
    const std::u16string shortcut = c.shortcut;
    RegisterCommand(c.id, c.label, shortcut, c.ownKey ? CommandKeyCodeFromShortcut(shortcut) : 0, -1);
  }
}

void ClearCommandTable() {
  for (CommandEntry& e : CommandTable) e = CommandEntry{};
  G_CommandsRegistered = 0;
}

std::u16string CommandMenuLabel(int id) {
  RegisterCommands();
  if (!ValidId(id) || !CommandTable[size_t(id)].registered) return {};
  const std::u16string shortcut = CommandShortcutText(id);
  const std::u16string& label = CommandTable[size_t(id)].label;
  return shortcut.empty() ? label : label + u'\t' + shortcut;
}

std::u16string CommandShortcutText(int id) {
  RegisterCommands();
  if (!ValidId(id)) return {};
  if (id == 70) return MacroHotkeyText();
  return CommandTable[size_t(id)].shortcutText;
}

int IsCommandRunnable(int id) {
  RegisterCommands();
  if (!ValidId(id)) return 1;
  const CommandEntry& e = CommandTable[size_t(id)];
  return e.registered && !e.enabled ? 0 : 1;
}

void InstallCommandShortcuts(int window) {
  if (window < 1) return;
  RegisterCommands();
  for (int id = 1; id < kCommandTableSize; ++id) {
    const CommandEntry& e = CommandTable[size_t(id)];
    if (e.registered && e.keyCode != 0) Ui::AddKeyboardShortcut(window, e.keyCode, id);
  }
  Ui::AddKeyboardShortcut(window, Ui::VK_Tab, Shortcut_EditorTab);
  Ui::AddKeyboardShortcut(window, Ui::VK_Tab | Ui::KeyShift, Shortcut_EditorShiftTab);
  // Redo's second key, as on every Linux desktop.
  Ui::AddKeyboardShortcut(window, Ui::VK_Z | Ui::KeyCtrl | Ui::KeyShift, 24);
  Ui::SetKeyboardShortcutGate(window, [](int id) { return MenuShortcutTakesKey(id) != 0; });
}

std::u16string CommandLabelWithoutEllipsis(int id) {
  RegisterCommands();
  if (!ValidId(id)) return {};
  std::u16string label = CommandTable[size_t(id)].label;
  if (label.size() >= 3 && label.compare(label.size() - 3, 3, u"...") == 0) label.resize(label.size() - 3);
  return label;
}
