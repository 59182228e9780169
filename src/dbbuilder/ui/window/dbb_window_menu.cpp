// The DB Builder window's menu and shortcuts; see dbb_window_menu.h.
#include "dbbuilder/ui/window/dbb_window_menu.h"

#include <string>

#include "platform/ui/windows/ui_menus.h"

namespace Dbb {

namespace {

// Describes the window's menus and shortcuts as two tables and builds both from them. The menu
// table is walked in order, each title opening a submenu that the following rows fill. The
// shortcut text in a menu row is only shown; the keys that work come from the separate shortcut
// list. The two tables meet only in the command number, which is also how an Edit item and its
// keys are switched on and off together.
struct MenuRow {
  const char16_t* menu;      // a new menu starts with its title; nullptr continues the last one
  const char16_t* label;     // nullptr: separator
  const char16_t* shortcut;  // "" for none
  int command;
};

// A new shortcut needs its text here and its key code in DbbWindowShortcuts. Esc on the Revert row
// is text only, with no entry there. The first row must carry a menu title, since rows without an
// open menu are skipped.
constexpr MenuRow kMenu[] = {
    {u"&File", u"&New Database...", u"", 1014},
    {nullptr, u"&Open Database...", u"Ctrl+O", 1012},
    {nullptr, u"Open &Demo Database", u"", 1013},
    {nullptr, u"&Close Database", u"Ctrl+W", 1015},
    {nullptr, nullptr, u"", 0},
    {nullptr, u"Save a &Clone...", u"", 1010},
    {nullptr, u"Save a &Compacted Copy...", u"", 1011},
    {nullptr, nullptr, u"", 0},
    {nullptr, u"&Import Records...", u"Ctrl+I", 1009},
    {nullptr, nullptr, u"", 0},
    {nullptr, u"E&xit", u"", 1016},
    {u"&Edit", u"&Undo", u"Ctrl+Z", 1020},
    {nullptr, u"&Redo", u"Ctrl+Y", 1021},
    {nullptr, nullptr, u"", 0},
    {nullptr, u"Bring to &Front", u"Ctrl+Shift+]", 1022},
    {nullptr, u"Send to &Back", u"Ctrl+Shift+[", 1023},
    {nullptr, u"Bring &Forward", u"Ctrl+]", 1024},
    {nullptr, u"Send Back&ward", u"Ctrl+[", 1025},
    {nullptr, nullptr, u"", 0},
    {nullptr, u"&Group", u"Ctrl+G", 1026},
    {nullptr, u"U&ngroup", u"Ctrl+Shift+G", 1027},
    {u"&View", u"Toggle &Grid / Form View", u"Ctrl+T", 1017},
    {nullptr, u"Layout &Designer", u"Ctrl+L", 1019},
    {nullptr, u"&New Window", u"Ctrl+Shift+N", 1018},
    {u"&Records", u"&New Record", u"Ctrl+N", 1001},
    {nullptr, u"&Duplicate Record", u"Ctrl+D", 1002},
    {nullptr, u"De&lete Record", u"Ctrl+Del", 1003},
    {nullptr, u"&Commit Record", u"Ctrl+Enter", 1004},
    {nullptr, u"&Revert Record", u"Esc", 1005},
    {nullptr, nullptr, u"", 0},
    {nullptr, u"&Find Mode", u"Ctrl+F", 1006},
    {nullptr, u"Cycle &Pane", u"F6", 1007},
    {u"&Table", u"&Field Options...", u"Shift+F2", 1008},
    {nullptr, u"Edit &Schema...", u"Ctrl+Shift+S", 1033},
    {nullptr, u"Relationship &Graph...", u"Ctrl+Shift+R", 1034},
    {nullptr, u"Script &Builder...", u"Shift+F4", 1035},
    {nullptr, u"Script &Debugger...", u"Shift+F5", 1036},
    {nullptr, u"Report &Designer...", u"Shift+F6", 1037},
    {nullptr, u"Report &Viewer...", u"Shift+F7", 1038},
    {nullptr, u"New &Label Layout...", u"Shift+F8", 1039},
    {u"&Help", u"Quorvex &Help...", u"F1", 1040},
};

std::u16string WithoutMnemonic(const char16_t* text) {
  // Every ampersand is removed, so a doubled one would vanish too and a label cannot show the
  // character.
  std::u16string out;
  for (const char16_t* p = text; *p; ++p)
    if (*p != u'&') out += *p;
  return out;
}

}  // namespace

const std::vector<DbbShortcut>& DbbWindowShortcuts() {
  // Codes add up from modifiers and key: 0x3005A is 0x10000 (Shift) + 0x20000 (Ctrl) + 0x5A (Z).
  // That makes Ctrl+Shift+Z a second key for Redo, 1021, next to the Ctrl+Y its menu row shows.
  static const std::vector<DbbShortcut> kShortcuts = {
      {0x2005A, 1020}, {0x20059, 1021}, {0x3005A, 1021}, {0x300DD, 1022}, {0x300DB, 1023}, {0x200DD, 1024},
      {0x200DB, 1025}, {0x20047, 1026}, {0x30047, 1027}, {0x2004F, 1012}, {0x20057, 1015}, {0x20054, 1017},
      {0x2004C, 1019}, {0x3004E, 1018}, {0x2004E, 1001}, {0x20044, 1002}, {0x2002E, 1003}, {0x2000D, 1004},
      {0x20046, 1006}, {0x75, 1007},    {0x10071, 1008}, {0x30053, 1033}, {0x30052, 1034}, {0x10073, 1035},
      {0x10074, 1036}, {0x10075, 1037}, {0x10076, 1038}, {0x10077, 1039}, {0x70, 1040},    {0x20049, 1009},
  };
  return kShortcuts;
}

// Relies on the Edit commands, Undo 1020 to Ungroup 1027, having consecutive numbers; an Edit
// command numbered outside that range would not be recognised.
bool IsDbbEditCommand(int command) { return command >= 1020 && command <= 1027; }

int64_t CreateDbbWindowMenu(int64_t window) {
  const int bar = Ui::CreateMenuBar(int(window));
  if (bar) {
    int menu = 0;
    for (const MenuRow& row : kMenu) {
      if (row.menu) menu = Ui::AddSubMenu(bar, WithoutMnemonic(row.menu));
      // When a submenu could not be made, its rows are passed over until the next title opens a
      // new one.
      if (!menu) continue;
      if (!row.label) {
        Ui::AddMenuSeparator(menu);
        continue;
      }
      std::u16string text = WithoutMnemonic(row.label);
      if (*row.shortcut) text += u"\t" + std::u16string(row.shortcut);
      Ui::AddMenuItem(menu, row.command, text);
    }
  }
  // Outside the test of the bar, so the keys work even in a window whose menu could not be made.
  for (const DbbShortcut& s : DbbWindowShortcuts()) Ui::AddKeyboardShortcut(int(window), s.keyCode, s.command);
  return bar;
}

void SetDbbEditCommandEnabled(int64_t window, int command, bool enabled) {
  Ui::EnableMenuItem(int(window), command, enabled);
  for (const DbbShortcut& s : DbbWindowShortcuts()) {
    // The walk goes on after a match because a command can have more than one key: disabling Redo
    // has to remove both Ctrl+Y and Ctrl+Shift+Z.
    if (s.command != command) continue;
    if (enabled)
      Ui::AddKeyboardShortcut(int(window), s.keyCode, s.command);
    else
      Ui::RemoveKeyboardShortcut(int(window), s.keyCode);
  }
}

}  // namespace Dbb
