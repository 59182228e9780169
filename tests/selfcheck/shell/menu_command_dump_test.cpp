// The menu command dump over a menu bar the test builds, and without one.
#include "selfcheck/shell/menu_dump_source.h"

#include <gtest/gtest.h>

#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/commands/command_table.h"

namespace {

// Checks the text of the menu command dump, first with no window and then over a small menu bar
// built by hand. The tests clear the command table before and after, and the second closes its
// window, so neither leaves state for the other. Count tallies the lines of one kind; it moves on
// one character after each hit, so overlapping hits would count too.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(MenuCommandDump, WithoutAMenuOnlyThePaletteLines) {
  ClearCommandTable();
  const std::string text = RunDumpMenuCommands();
  // The prefix has the first palette line directly after the mode line, which leaves no room for a
  // menu line between them.
  EXPECT_EQ(text.rfind("mode=dump-menu-commands\r\npalette_command id=1 label=New\r\n", 0), 0u);
  EXPECT_EQ(Count(text, "menu_item "), 0u);
  EXPECT_EQ(Count(text, "palette_command "), 164u);
  EXPECT_NE(text.find("palette_command id=591 label=File Manager...\r\nstatus=PASS\r\n"), std::string::npos);
  ClearCommandTable();
}

TEST(MenuCommandDump, MenuItemsInMenuOrderWithoutTheirShortcuts) {
  ClearCommandTable();
  // An ASSERT, because the menu bar below needs the window.
  ASSERT_EQ(Ui::OpenWindow(1, 0, 0, 300, 200, u"Quorvex", Ui::Window_Invisible), 1);
  const int bar = Ui::CreateMenuBar(1);
  const int file = Ui::AddSubMenu(bar, u"File");
  Ui::AddMenuItem(file, Cmd_New, CommandMenuLabel(Cmd_New));
  // The submenu sits between New and the separator to show that the dump goes down into it at that
  // place: id 195 must come after 1 and before 22. The submenu titles and the separator get no
  // lines of their own.
  const int recent = Ui::AddSubMenu(file, u"Recent");
  Ui::AddMenuItem(recent, Cmd_FirstRecentFile, u"No recent files");
  Ui::AddMenuSeparator(file);
  Ui::AddMenuItem(file, Cmd_Exit, CommandMenuLabel(Cmd_Exit));
  const int help = Ui::AddSubMenu(bar, u"Help");
  Ui::AddMenuItem(help, Cmd_BrowsePluginCatalog, CommandMenuLabel(Cmd_BrowsePluginCatalog));
  Ui::AddMenuItem(help, Cmd_BatchConvert, CommandMenuLabel(Cmd_BatchConvert));  // an "&" is dumped as the label has it
  const std::string text = RunDumpMenuCommands();
  // The line break straight after each label makes this strict: a shortcut left behind New or Exit
  // would break the match.
  EXPECT_EQ(text.rfind("mode=dump-menu-commands\r\nmenu_item id=1 label=New\r\nmenu_item id=195 label=No recent "
                       "files\r\nmenu_item id=22 label=Exit\r\nmenu_item id=574 label=Browse Plugin Catalog...\r\n"
                       "menu_item id=562 label=Batch Convert Encoding & EOL...\r\npalette_command id=1 label=New\r\n",
                       0),
            0u);
  // The closing line is 11 characters plus CR and LF, which gives 13.
  EXPECT_EQ(text.substr(text.size() - 13), "status=PASS\r\n");
  Ui::CloseWindow(1);
  ClearCommandTable();
}

}  // namespace
