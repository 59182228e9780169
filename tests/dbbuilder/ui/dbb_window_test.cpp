// The DB Builder window and its session: what a new window shows, its menu and shortcuts, one
// window for ShowDbbWindow, the save prompt at close, the refresh on activation and the events
// of DB Builder mode's loop.
#include <filesystem>

#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/launch/dbb_launch.h"
#include "dbbuilder/ui/window/dbb_commands.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "dbbuilder/ui/window/dbb_window_menu.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/ui/dbb_window_fixture.h"

namespace {

using namespace Dbb;
using DbbWindowTest::DbbWindowFixture;

// Sample data in which the table order matters. Opening this database shows beta first, although
// customers is created first and _private would sort ahead of beta by character code, so tests
// that need rows switch to customers themselves. The UNIQUE on code gives them a commit that can
// be made to fail.
constexpr char16_t kShop[] =
    u"CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT NOT NULL, code TEXT UNIQUE);"
    u"INSERT INTO customers VALUES (1, 'Ann', 'A'), (2, 'Bob', 'B'), (3, 'Cy', 'C');"
    u"CREATE TABLE zoo(id INTEGER PRIMARY KEY); CREATE TABLE _private(x); CREATE TABLE beta(id);";

class DbbWindow : public DbbWindowFixture {};

TEST_F(DbbWindow, ANewWindowShowsTheToolbarRowAndSixMenusWithoutMnemonics) {
  const int64_t window = ShowDbbWindow(u"", 1024, 768);
  ASSERT_GT(window, 0);
  DbbSession* s = DbbSessionByWindow(window);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Ui::GetWindowTitle(int(window)), u"DB Builder");
  EXPECT_EQ(Ui::WindowWidth(int(window)), 1024);
  EXPECT_EQ(Ui::WindowHeight(int(window)), 768);
  // Still so once shown and laid out: the menu bar's height came out of the frame, not the client.
  Ui::FlushToolkit();
  EXPECT_EQ(Ui::WindowWidth(int(window)), 1024);
  EXPECT_EQ(Ui::WindowHeight(int(window)), 768);
  // The views get what the toolbar row leaves. This line takes the row's height from the constant
  // and a later one takes it as 35, so together they pin the constant: 768 - 35 = 733.
  EXPECT_EQ(Ui::GadgetHeight(int(s->canvas)), 768 - kDbbToolbarHeight);
  // Expected place, size and text of the gadgets in the toolbar row, for a window without a
  // database: the combo box is empty and the counter reads "0 of 0". The text also names the
  // gadget in a failure message, so the two entries with empty text show a blank trace.
  const struct {
    int64_t gadget;
    int x, y, w, h;
    const char16_t* text;
  } row[] = {{s->table_label, 10, 8, 45, 20, u"Table:"},      {s->table_combo, 60, 5, 180, 25, u""},
             {s->find_label, 260, 8, 35, 20, u"Find:"},       {s->find_field, 300, 5, 180, 24, u""},
             {s->find_clear_button, 485, 5, 24, 24, u"X"},    {s->counter_label, 520, 8, 250, 20, u"0 of 0"},
             {s->view_button, 780, 5, 85, 24, u"Form View"},  {s->designer_button, 875, 5, 85, 24, u"Designer"}};
  for (const auto& g : row) {
    SCOPED_TRACE(Utf16ToUtf8(g.text));
    ASSERT_TRUE(Ui::IsGadget(int(g.gadget)));
    EXPECT_EQ(Ui::GadgetX(int(g.gadget)), g.x);
    EXPECT_EQ(Ui::GadgetY(int(g.gadget)), g.y);
    EXPECT_EQ(Ui::GadgetWidth(int(g.gadget)), g.w);
    EXPECT_EQ(Ui::GadgetHeight(int(g.gadget)), g.h);
    EXPECT_EQ(Ui::GetGadgetText(int(g.gadget)), g.text);
  }
  EXPECT_EQ(Ui::GadgetY(int(s->canvas)), 35);
  EXPECT_EQ(Ui::GadgetHeight(int(s->canvas)), 768 - 35);
  EXPECT_FALSE(Ui::IsGadgetVisible(int(s->form_container)));
  EXPECT_FALSE(Ui::IsGadgetVisible(int(s->designer_container)));
  EXPECT_EQ(s->source, nullptr);

  ASSERT_NE(s->menu, 0);
  // The handles of the six top menus in order. The size is asserted before menus[0] is read,
  // because an index into a shorter vector would be undefined.
  const std::vector<int> menus = Ui::SubMenus(int(s->menu));
  ASSERT_EQ(menus.size(), 6u);
  std::vector<std::u16string> fileItems;
  for (const Ui::MenuEntry& e : Ui::MenuEntries(menus[0]))
    if (!e.separator) fileItems.push_back(e.text);
  EXPECT_EQ(fileItems, (std::vector<std::u16string>{u"New Database...", u"Open Database...\tCtrl+O",
                                                     u"Open Demo Database", u"Close Database\tCtrl+W",
                                                     u"Save a Clone...", u"Save a Compacted Copy...",
                                                     u"Import Records...\tCtrl+I", u"Exit"}));
  EXPECT_EQ(Ui::GetMenuItemText(int(window), 1040), u"Quorvex Help...\tF1");

  // Window shortcuts; Tab, Enter and Esc stay with the fields, and the Edit keys come and go with
  // their items (disabled without a designer), so Ctrl+Z reaches a text field.
  const struct {
    // A command of 0 means that the window holds no shortcut for the key at this moment. 0x3005A
    // is listed here with 0 and again below with 1021, once its menu item has been enabled.
    int key, command;
  } keys[] = {{0x2004F, 1012}, {0x3005A, 0}, {0x2005A, 0}, {0x20047, 0}, {0x1B, 0},
              {0x09, 0},       {0x0D, 0},    {0x70, 1040}, {0x2002E, 1003}, {0x10077, 1039}};
  for (const auto& k : keys) EXPECT_EQ(Ui::KeyboardShortcutMenuId(int(window), k.key), k.command) << k.key;
  EXPECT_FALSE(Ui::IsMenuItemEnabled(int(window), 1020));
  // Enabling the one item brings in two keys, 0x20059 and 0x3005A, both leading to command 1021.
  SetDbbEditCommandEnabled(window, 1021, true);
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(int(window), 0x20059), 1021);
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(int(window), 0x3005A), 1021);
  EXPECT_TRUE(Ui::IsMenuItemEnabled(int(window), 1021));

  // One window: a second ShowDbbWindow only activates it.
  EXPECT_EQ(ShowDbbWindow(u"", 1024, 768), window);
  EXPECT_EQ(DbbSessionCount(), 1);
  EXPECT_EQ(IsDbbWindow(window), 1);
  // No window has the number 0 or -1, yet with a single window open 0 is answered with 1 and -1
  // with that window's session. An unknown positive number gets 0.
  EXPECT_EQ(IsDbbWindow(0), 1);
  EXPECT_EQ(IsDbbWindow(window + 1), 0);
  EXPECT_EQ(DbbSessionByWindow(-1), s);
  EXPECT_EQ(CurrentDbbWindow(), window);
}

TEST_F(DbbWindow, ResizeKeepsTheRowAndGivesTheViewsAtLeastFiftyPixels) {
  const int64_t window = CreateDbbWindow(u"", 800, 600, u"");
  DbbSession* s = DbbSessionByWindow(window);
  // A height of 70 leaves 70 - 35 = 35 pixels under the toolbar row, less than the minimum, so the
  // views are expected at 50 and reach past the window's bottom edge.
  Ui::ResizeWindow(int(window), -1, -1, 1200, 70);
  ResizeDbbWindow(s);
  EXPECT_EQ(Ui::GadgetWidth(int(s->canvas)), Ui::WindowWidth(int(window)));
  EXPECT_EQ(Ui::GadgetHeight(int(s->canvas)), 50);
  // The designer container is hidden here but is sized along with the canvas, so it already fits
  // when it is shown.
  EXPECT_EQ(Ui::GadgetHeight(int(s->designer_container)), 50);
  // The row does not stretch: the button keeps its x of 875 although the window grew from 800 to
  // 1200.
  EXPECT_EQ(Ui::GadgetX(int(s->designer_button)), 875);
  // At creation the minimum is 100.
  DbbSession* small = DbbSessionByWindow(CreateDbbWindow(u"", 400, 60, u""));
  // 60 - 35 = 25 would be left under the row, and creation raises that to 100, not to the 50 that
  // a resize uses.
  EXPECT_EQ(Ui::GadgetHeight(int(small->canvas)), 100);
}

TEST_F(DbbWindow, ClosingWithStagedEditsAsksAndAFailingCommitKeepsTheWindow) {
  const int64_t window = CreateDbbWindow(u"", 1024, 768, u"");
  ASSERT_TRUE(DbbOpenDatabase(MakeDatabase("shop.sqlite", kShop), DbbSessionByWindow(window)));
  DbbSession* s = DbbSessionByWindow(window);
  ASSERT_NE(s->source, nullptr);
  EXPECT_EQ(DbbTableSource_TableName(s->source), u"beta");
  // The database opened on beta, which has no rows, so the table must be switched before a cell
  // can be staged.
  SwitchDbbTable(u"customers", s);
  std::u16string message;
  // A code that another row holds: the commit fails on the UNIQUE constraint.
  ASSERT_TRUE(DbbTableSource_SetCell(s->source, 1, 2, u"A", &message)) << Utf16ToUtf8(message);

  // Earlier calls are dropped so that Messages() holds just the boxes of the next close. The
  // answer has to be queued before the close, because the fixture's hook takes it from the queue
  // while the box is being asked.
  calls_.clear();
  Answer(Ui::Answer_Cancel);
  EXPECT_EQ(CloseDbbWindow(1, s), 0);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].title, u"DB Builder");
  EXPECT_EQ(Messages()[0].text, u"Save changes to current record before closing?");
  EXPECT_EQ(Messages()[0].flags, Ui::Msg_YesNoCancel | Ui::Msg_IconWarning);

  calls_.clear();
  // Yes answers the save prompt. The commit then fails and raises an error box for which nothing
  // is queued, so the hook's default answers it; hence at least two boxes, the error being the
  // last.
  Answer(Ui::Answer_Yes);
  EXPECT_EQ(CloseDbbWindow(1, s), 0);
  const std::vector<Ui::RequesterCall> boxes = Messages();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes.back().title, u"DB Builder - Validation Error");
  EXPECT_EQ(boxes.back().text.rfind(u"Cannot save record: ", 0), 0u);
  EXPECT_NE(boxes.back().text.find(u"must be unique"), std::u16string::npos) << Utf16ToUtf8(boxes.back().text);
  // The closing sentence is 24 characters long with its leading line break, and it has to end the
  // text whatever reason stands before it.
  EXPECT_EQ(boxes.back().text.substr(boxes.back().text.size() - 24), u"\nWindow close cancelled.");
  EXPECT_TRUE(Ui::IsWindow(int(window)));
  EXPECT_TRUE(DbbTableSource_IsRowDirty(s->source, -1)) << "the edits stay";

  // The edit that could not be saved is still staged, so this third close asks again. No drops it
  // and lets the window go.
  Answer(Ui::Answer_No);
  EXPECT_EQ(CloseDbbWindow(1, s), 1);
  EXPECT_FALSE(Ui::IsWindow(int(window)));
  EXPECT_EQ(DbbSessionCount(), 0);
  EXPECT_NE(G_DbbDatabase, nullptr) << "a file database stays open after its last window";
  // A connection of its own reads what is in the file, not what a session holds. Bob's code was
  // staged as 'A'; a count of 1 for 'B' shows that it was not written.
  sqlite3* check = nullptr;
  ASSERT_EQ(DbOpen(Utf8ToUtf16(dir_ + "/shop.sqlite"), true, &check), 0);
  EXPECT_EQ(DbQueryInt(check, u"SELECT count(*) FROM customers WHERE code = 'B';", -1), 1) << "No discarded them";
  DbClose(check);
}

TEST_F(DbbWindow, ActivationReloadsOnlyWhenTheDatabaseMoved) {
  const std::u16string path = MakeDatabase("shop.sqlite", kShop);
  ShowDbbWindow(u"", 1024, 768);
  ASSERT_TRUE(DbbOpenDatabase(path, nullptr));
  // Two windows on one database: a makes the change, b is the one that falls behind and is
  // refreshed.
  DbbSession* a = G_DbbSessionMap.First();
  DbbSession* b = DbbSessionByWindow(CreateDbbWindow(u"", 1024, 768, u"customers"));
  ASSERT_NE(b->source, nullptr);
  EXPECT_EQ(Ui::GetGadgetText(int(b->counter_label)), u"1 of 3");  // the grid stands on the first record
  SwitchDbbTable(u"customers", a);
  std::u16string message;
  ASSERT_TRUE(DbbTableSource_SetCell(a->source, 0, 1, u"Anna", &message));
  std::u16string error;
  // In SQLite a connection's data_version does not move for commits made on that same connection.
  // The session keeps commit_count beside it, and this step covers a commit from within the
  // program.
  ASSERT_TRUE(DbbTableSource_Commit(a->source, 0, &error, 0, 0, 0, 0)) << Utf16ToUtf8(error);
  EXPECT_TRUE(DbbSessionOutOfDate(b));
  RefreshDbbWindowOnActivate(b);
  EXPECT_FALSE(DbbSessionOutOfDate(b));
  EXPECT_EQ(DbbTableSource_CellText(b->source, 0, 1), u"Anna");
  // Another program's commit moves data_version: the row count follows.
  sqlite3* other = nullptr;
  ASSERT_EQ(DbOpen(path, false, &other), 0);
  ASSERT_EQ(DbExec(other, u"INSERT INTO customers VALUES (4, 'Dee', 'D');"), 0);
  DbClose(other);
  EXPECT_TRUE(DbbSessionOutOfDate(b));
  RefreshDbbWindowOnActivate(b);
  // The position stays at 1 while the total follows the inserted row.
  EXPECT_EQ(Ui::GetGadgetText(int(b->counter_label)), u"1 of 4");
  // With nothing new in the database, a refresh must leave both marks as they are.
  const int64_t version = b->data_version, commits = b->commit_count;
  RefreshDbbWindowOnActivate(b);
  EXPECT_EQ(b->data_version, version);
  EXPECT_EQ(b->commit_count, commits);
}

TEST_F(DbbWindow, TheLoopRoutesEventsByWindowAndTheCloseAllEvent) {
  const int64_t first = ShowDbbWindow(u"", 1024, 768);
  Ui::UiEvent e;
  e.kind = Ui::Ev_Menu;
  e.window = int(first);
  e.menu = 1018;  // New Window
  RouteDbbWindowEvent(e);
  EXPECT_EQ(DbbSessionCount(), 2);
  // The event is still the New Window command, so if it were routed despite the unknown window,
  // the count would rise to 3.
  e.window = int(first) + 1000;  // no session: ignored
  RouteDbbWindowEvent(e);
  EXPECT_EQ(DbbSessionCount(), 2);
  // A finished count shows in the window's counter.
  DbbSession* s = DbbSessionByWindow(first);
  // The counter already reads "0 of 0" in a window without a database. Other text is put there
  // first so that the check can tell an update from no update.
  Ui::SetGadgetText(int(s->counter_label), u"stale");
  e.kind = kDbbCountEvent;
  e.window = int(first);
  RouteDbbWindowEvent(e);
  EXPECT_EQ(Ui::GetGadgetText(int(s->counter_label)), u"0 of 0");
  e.kind = Ui::Ev_CloseWindow;
  RouteDbbWindowEvent(e);
  EXPECT_EQ(DbbSessionCount(), 1);
  // The close-all event is recognised by comparing its kind with this global, which the test sets
  // to a number of its own.
  G_DbbCloseAllEvent = 0x10F01;
  e = Ui::UiEvent{};
  e.kind = 0x10F01;
  e.window = 1;
  RouteDbbWindowEvent(e);
  // TearDown does not reset this global, so the test does it before its check; a later test in the
  // same process would otherwise inherit the number.
  G_DbbCloseAllEvent = 0;
  EXPECT_EQ(DbbSessionCount(), 0);
}

TEST_F(DbbWindow, CloseAllStopsAtTheFirstCancelledWindow) {
  const std::u16string path = MakeDatabase("shop.sqlite", kShop);
  ShowDbbWindow(u"", 1024, 768);
  ASSERT_TRUE(DbbOpenDatabase(path, nullptr));
  std::vector<DbbSession*> sessions;
  // Together with the window that ShowDbbWindow made there are three. The vector leaves that first
  // one out, as its session is gone after the close and a pointer to it would dangle.
  for (int i = 0; i < 2; ++i) sessions.push_back(DbbSessionByWindow(CreateDbbWindow(u"", 640, 480, u"customers")));
  std::u16string message;
  ASSERT_TRUE(DbbTableSource_SetCell(sessions[0]->source, 0, 1, u"Edited", &message));
  // The first window has no edits and closes without using the answer. The second asks and is
  // cancelled, and the third is not reached: 3 - 1 = 2 sessions stay. Going on past the cancel
  // would leave 1.
  Answer(Ui::Answer_Cancel);
  CloseAllDbbWindows(1);
  EXPECT_EQ(DbbSessionCount(), 2) << "the first window closed, the second was kept";
  EXPECT_EQ(G_DbbSessionMap.First(), sessions[0]);
}

}  // namespace
