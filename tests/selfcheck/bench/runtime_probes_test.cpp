// The probe window and the menu walk on the real runtime (offscreen).
#include <gtest/gtest.h>

#include "cli/cli_process.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "selfcheck/shell/menu_dump_source.h"
#include "selfcheck/bench/probe_window.h"

namespace {

// Drives the real window runtime without a visible screen. The first test opens and closes the
// start-up probe window; the second hangs a small menu tree on an invisible window, dumps it to a
// string and compares the lines.
TEST(RuntimeProbes, ProbeWindowOpensAndCloses) {
  const int64_t before = ProgramMilliseconds();
  const int64_t shown = ShowStartupProbeWindow();
  // Both readings come from the same program clock, so the returned moment must lie between them.
  ASSERT_GE(shown, before);
  EXPECT_LE(shown, ProgramMilliseconds());
  EXPECT_EQ(Ui::ActiveWindow(), -1);  // nothing of it is left
}

TEST(RuntimeProbes, MenuBarDumpWalksSubmenusInPlace) {
  ASSERT_TRUE(Ui::EnsureGuiContext());
  ASSERT_EQ(Ui::OpenWindow(7, 0, 0, 300, 200, u"menus", Ui::Window_Invisible), 7);
  const int bar = Ui::CreateMenuBar(7);
  ASSERT_NE(bar, 0);
  const int file = Ui::AddSubMenu(bar, u"&File");
  Ui::AddMenuItem(file, 3, u"&Save\tCtrl+S");
  Ui::AddMenuSeparator(file);
  // Recent is added between Save and Exit, so its entry must appear between theirs: 3, 195, 9,
  // then 23. Separators and submenu titles produce no lines, and labels lose the tab and shortcut
  // but keep the ampersand.
  const int recent = Ui::AddSubMenu(file, u"Recent");
  Ui::AddMenuItem(recent, 195, u"a.txt");
  Ui::AddMenuItem(file, 9, u"E&xit");
  const int edit = Ui::AddSubMenu(bar, u"&Edit");
  Ui::AddMenuItem(edit, 23, u"Undo\tCtrl+Z");
  std::string text;
  AppendRuntimeMenuToDump(bar, text);
  Ui::CloseWindow(7);
  EXPECT_EQ(text,
            "menu_item id=3 label=&Save\r\n"
            "menu_item id=195 label=a.txt\r\n"
            "menu_item id=9 label=E&xit\r\n"
            "menu_item id=23 label=Undo\r\n");
}

}  // namespace
