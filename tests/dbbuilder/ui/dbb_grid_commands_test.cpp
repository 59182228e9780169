// The DB Builder window's record commands, view switches, quick find and counter over its grid,
// driven through the window's events offscreen.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "dbbuilder/data/foundset/found_set.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "dbbuilder/ui/window/dbb_commands.h"
#include "dbbuilder/ui/window/dbb_view_modes.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "tests/dbbuilder/ui/grid/dbb_grid_fixture.h"

namespace {

using namespace Dbb;
using DbbGridTest::kPeople;

int64_t g_now = 0;
int64_t TestClock() { return g_now; }

// Every found-set count waits at its start until Release() (or the end of the scope).
class HeldCounts {
 public:
  HeldCounts() : held_(gate_) {
    G_FoundSetCountStartForTest = [this] { std::lock_guard<std::mutex> wait(gate_); };
  }
  ~HeldCounts() {
    Release();
    G_FoundSetCountStartForTest = {};
  }
  HeldCounts(const HeldCounts&) = delete;
  HeldCounts& operator=(const HeldCounts&) = delete;
  void Release() {
    if (held_.owns_lock()) held_.unlock();
  }

 private:
  std::mutex gate_;
  std::unique_lock<std::mutex> held_;
};

class DbbGridCommands : public DbbGridTest::DbbGridFixture {
 protected:
  void SetUp() override {
    DbbGridFixture::SetUp();
    g_now = 1000;
    Ui::SetEventClockForTests(TestClock);
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) {
      const int key = c >= u'a' && c <= u'z' ? int(c - 32) : int(c);
      Ui::SimulateKey(int(window()), int(session()->find_field), key, std::u16string(1, c));
      Pump();
    }
  }
  void Later(int ms) {
    g_now += ms;
    Pump();
  }
  int Command(int id) { return HandleDbbWindowEvent(id, session()); }
  // Pumps until the found set holds `rows` rows (a find's count comes from its thread; on a busy
  // machine after the first pump), at most 10 s; answers the rows it holds.
  int64_t PumpUntilRows(int64_t rows) {
    for (int i = 0; i < 1000 && DbbTableSource_RowCount(session()->source) != rows; ++i) {
      if (Ui::WaitWindowEvent(10) != Ui::Ev_None) Dbb::RouteDbbWindowEvent(Ui::CurrentEvent());
      Pump();
    }
    return DbbTableSource_RowCount(session()->source);
  }
};

TEST_F(DbbGridCommands, TheQuickFindSearchesTextColumnsForTheTextAsItIs) {
  ASSERT_TRUE(OpenWindow(u"CREATE TABLE t(id INTEGER, name TEXT, qty INT, \"odd\"\"col\" VARCHAR(9));"));
  DbbTableSource* s = session()->source;
  for (const std::u16string text : {u"ab", u"5%_x\\"}) {
    std::u16string where;
    std::vector<SqlParam> params;
    BuildDbbQuickFind(s, text, &where, &params);
    EXPECT_EQ(where, u"dbb_contains(?, \"name\", \"odd\"\"col\")");
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].kind, 3);
    EXPECT_EQ(params[0].text, text);
  }
}

TEST_F(DbbGridCommands, TypingRunsOneFindAfterThePauseAndTheCounterFollows) {
  ASSERT_TRUE(OpenWindow(u""));
  EXPECT_EQ(Counter(), u"0 of 0");
  ASSERT_TRUE(DbbOpenDatabase(MakeDatabase("find.sqlite", kPeople), session()));
  Pump();
  EXPECT_EQ(Counter(), u"1 of 10");
  Key(Ui::VK_Down);
  Key(Ui::VK_Down);
  EXPECT_EQ(Counter(), u"3 of 10");

  Type(u"ab");
  Later(100);
  EXPECT_EQ(DbbTableSource_RowCount(session()->source), 10) << "no find while the user types";
  EXPECT_TRUE(Ui::HasWindowTimer(int(window()), kDbbQuickFindTimer));
  Later(kDbbQuickFindDelayMs);
  EXPECT_FALSE(Ui::HasWindowTimer(int(window()), kDbbQuickFindTimer)) << "one shot";
  EXPECT_EQ(PumpUntilRows(1), 1);  // "Tab<tab>here"
  EXPECT_EQ(Counter(), u"1 of 1 (found) / 10 (total)");

  // Enter searches at once; % is searched as itself.
  Ui::SetGadgetText(int(session()->find_field), u"%");
  Ui::SimulateKey(int(window()), int(session()->find_field), Ui::VK_Return);
  Pump();
  EXPECT_EQ(PumpUntilRows(0), 0);
  EXPECT_EQ(Counter(), u"0 of 0 (found) / 10 (total)");

  Ui::SetGadgetText(int(session()->find_field), u"a");
  Ui::SimulateKey(int(window()), int(session()->find_field), Ui::VK_Return);
  Pump();
  EXPECT_EQ(PumpUntilRows(4), 4);  // Ann, Tab, Fay, Hal
  Key(Ui::VK_Down);
  Key(Ui::VK_Down);
  EXPECT_EQ(Counter(), u"3 of 4 (found) / 10 (total)");

  // X shows all at once and hands the keys to the grid.
  Ui::SimulateMouse(int(session()->find_clear_button), Ui::Mouse_Click, 5, 5);
  Pump();
  EXPECT_EQ(Ui::GetGadgetText(int(session()->find_field)), u"");
  EXPECT_EQ(PumpUntilRows(10), 10);
  EXPECT_EQ(Ui::GetActiveGadget(), canvas());
  EXPECT_EQ(Counter(), u"1 of 10");
}

// A header click and a find return while their count still waits for the connection: the grid
// keeps the counter and reads no rows until the count's event, which shows the result.
TEST_F(DbbGridCommands, ASortOrAFindReturnsBeforeItsCountAndItsEventShowsTheResult) {
  ASSERT_TRUE(OpenWindow(kPeople));
  DbbTableSource* s = session()->source;
  Key(Ui::VK_Down);
  Key(Ui::VK_Down);
  ASSERT_EQ(Counter(), u"3 of 10");
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(GridCellRect(grid(), 0, 1, &x, &y, &w, &h));
  const struct {
    const char* what;
    std::function<void()> step;
    std::u16string firstName, counter;
  } cases[] = {
      {"first click on name: ascending",
       [&] {
         Ui::SimulateMouse(canvas(), Ui::Mouse_Press, x + w / 2, 5);
         Ui::SimulateMouse(canvas(), Ui::Mouse_Release, x + w / 2, 5);
       },
       u"Ann", u"3 of 10"},
      {"second click: descending",
       [&] {
         Ui::SimulateMouse(canvas(), Ui::Mouse_Press, x + w / 2, 5);
         Ui::SimulateMouse(canvas(), Ui::Mouse_Release, x + w / 2, 5);
       },
       u"Tab\there", u"3 of 10"},
      {"a find run with Enter",
       [&] {
         Ui::SetGadgetText(int(session()->find_field), u"y");
         Ui::SimulateKey(int(window()), int(session()->find_field), Ui::VK_Return);
       },
       u"Ivy", u"1 of 3 (found) / 10 (total)"},  // descending: Ivy, Fay, Cy
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string before = Counter();
    {
      DbLock hold(DbbTableSource_Database(s));  // the count thread waits at its first statement
      G_FoundSetBlockingWaits = 0;
      c.step();
      PumpEvents();
      EXPECT_EQ(G_FoundSetBlockingWaits.load(), 0) << "the step waited for the count";
      EXPECT_TRUE(DbbTableSource_IsCounting(s));
      EXPECT_EQ(Counter(), before);
      EXPECT_EQ(DbbTableSource_RowCount(s), 10) << "the last count's rows";
    }
    Pump();
    EXPECT_FALSE(DbbTableSource_IsCounting(s));
    EXPECT_EQ(DbbTableSource_CellText(s, 0, 1), c.firstName);
    EXPECT_EQ(Counter(), c.counter);
  }
}

// Opening a table of 2,000 rows: the window shows its first rows, read with one bounded query,
// while the table's count is still held back on the count's thread; nothing on the window's
// thread counts or waits for it. The count's event then brings the counter and every row.
TEST_F(DbbGridCommands, OpeningATablePaintsItsFirstRowsWhileTheCountRunsElsewhere) {
  ASSERT_TRUE(OpenWindow(u""));
  const std::u16string path = MakeDatabase(
      "big.sqlite",
      u"CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT);"
      u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
      u" INSERT INTO items SELECT i, 'item' || i FROM n;");
  const std::thread::id windowThread = std::this_thread::get_id();
  std::mutex gate;
  std::unique_lock<std::mutex> held(gate);
  std::atomic<int> countsOnWindowThread{0};
  G_FoundSetCountStartForTest = [&] {
    if (std::this_thread::get_id() == windowThread) {
      ++countsOnWindowThread;
      return;
    }
    std::lock_guard<std::mutex> wait(gate);
  };
  struct Reset {
    ~Reset() { G_FoundSetCountStartForTest = {}; }
  } reset;
  G_FoundSetBlockingWaits = 0;
  G_GridFramesPainted = 0;
  ASSERT_TRUE(DbbOpenDatabase(path, session()));
  PumpEvents();
  DbbTableSource* s = session()->source;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(countsOnWindowThread.load(), 0) << "the open counted on the window's thread";
  EXPECT_EQ(G_FoundSetBlockingWaits.load(), 0) << "the open waited for the count";
  EXPECT_TRUE(DbbTableSource_IsCounting(s));
  EXPECT_EQ(DbbTableSource_ProvisionalRowCount(s), kDbbFirstPageRows);
  EXPECT_GE(G_GridFramesPainted, 1);
  EXPECT_EQ(DbbTableSource_CellText(s, 0, 1), u"item1");
  EXPECT_EQ(DbbTableSource_CellText(s, kDbbFirstPageRows - 1, 1), u"item" + ToText(kDbbFirstPageRows));
  EXPECT_EQ(DbbTableSource_CellText(s, kDbbFirstPageRows, 1), u"") << "past the first page nothing is read yet";
  // The fifth row is painted: text where the "Counting" line never reaches.
  const int image = Grab();
  ASSERT_GE(image, 0);
  const int rh = int(grid()->RowHeight);
  EXPECT_TRUE(HasPixelBrighterThan(image, int(GridGutterWidth(grid())), rh * 5 + 2, 200, rh - 4, 150));
  Ui::FreeImage(image);
  EXPECT_EQ(G_FoundSetBlockingWaits.load(), 0) << "the paint waited for the count";

  held.unlock();
  Pump();
  EXPECT_FALSE(DbbTableSource_IsCounting(s));
  EXPECT_EQ(DbbTableSource_RowCount(s), 2000);
  EXPECT_EQ(Counter(), u"1 of 2000");
  EXPECT_EQ(DbbTableSource_CellText(s, 1999, 1), u"item2000");
  EXPECT_EQ(countsOnWindowThread.load(), 0);
}

// Switching to a table whose rows are still being counted (held back here): the counter says
// so instead of keeping the previous table's text, and the rows drawn take a click and Down at
// once; the count's event then writes the numbers, at the row the user moved to.
TEST_F(DbbGridCommands, DuringACountTheCounterSaysSoAndTheDrawnRowsTakeClicksAndKeys) {
  ASSERT_TRUE(OpenWindow(u"CREATE TABLE alpha(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO alpha VALUES (1, 'a'), (2, 'b');"
                         u"CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT);"
                         u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                         u" INSERT INTO items SELECT i, 'item' || i FROM n;"));
  ASSERT_EQ(DbbTableSource_TableName(session()->source), u"alpha");
  ASSERT_EQ(Counter(), u"1 of 2");
  HeldCounts held;
  Ui::SetGadgetState(int(session()->table_combo), 1);  // items
  PumpEvents();
  DbbTableSource* s = session()->source;
  ASSERT_EQ(DbbTableSource_TableName(s), u"items");
  ASSERT_TRUE(DbbTableSource_IsCounting(s));
  EXPECT_EQ(Counter(), u"Record 1 of \u2026");

  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(GridCellRect(grid(), 3, 1, &x, &y, &w, &h));
  Ui::SimulateMouse(canvas(), Ui::Mouse_Press, x + w / 2, y + h / 2);
  Ui::SimulateMouse(canvas(), Ui::Mouse_Release, x + w / 2, y + h / 2);
  PumpEvents();
  EXPECT_EQ(grid()->CurRow, 3) << "the click on the fourth row drawn";
  EXPECT_EQ(Counter(), u"Record 4 of \u2026");
  Ui::SimulateKey(int(window()), canvas(), Ui::VK_Down);
  PumpEvents();
  EXPECT_EQ(grid()->CurRow, 4);
  EXPECT_EQ(Counter(), u"Record 5 of \u2026");
  ASSERT_TRUE(DbbTableSource_IsCounting(s)) << "all of it happened during the count";

  held.Release();
  Pump();
  EXPECT_FALSE(DbbTableSource_IsCounting(s));
  EXPECT_EQ(grid()->CurRow, 4);
  EXPECT_EQ(Counter(), u"5 of 2000");
}

// A header click sorts on the count's thread (held back here) while the grid says so; Esc gives
// the sort up: the order before the click is back at once, its first rows painted without a wait.
TEST_F(DbbGridCommands, EscGivesUpASortStillBeingBuilt) {
  ASSERT_TRUE(OpenWindow(u""));
  ASSERT_TRUE(DbbOpenDatabase(
      MakeDatabase("sort.sqlite",
                   u"CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT);"
                   u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                   u" INSERT INTO items SELECT i, 'item' || (3000 - i) FROM n;"),
      session()));
  Pump();
  DbbTableSource* s = session()->source;
  ASSERT_EQ(DbbTableSource_RowCount(s), 2000);
  HeldCounts held;
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(GridCellRect(grid(), 0, 1, &x, &y, &w, &h));
  G_FoundSetBlockingWaits = 0;
  Ui::SimulateMouse(canvas(), Ui::Mouse_Press, x + w / 2, 5);
  Ui::SimulateMouse(canvas(), Ui::Mouse_Release, x + w / 2, 5);
  PumpEvents();
  EXPECT_TRUE(DbbTableSource_IsCounting(s));
  EXPECT_EQ(DbbTableSource_SortDirection(s), 1);
  Ui::SimulateKey(int(window()), canvas(), Ui::VK_Escape);
  PumpEvents();
  EXPECT_EQ(DbbTableSource_SortDirection(s), 0) << "the sort was given up";
  EXPECT_EQ(DbbTableSource_ProvisionalRowCount(s), kDbbFirstPageRows);
  EXPECT_EQ(DbbTableSource_CellText(s, 0, 1), u"item2999");
  EXPECT_EQ(G_FoundSetBlockingWaits.load(), 0);
  held.Release();
  Pump();
  EXPECT_EQ(DbbTableSource_SortDirection(s), 0);
  EXPECT_EQ(Counter(), u"1 of 2000");
  EXPECT_EQ(DbbTableSource_CellText(s, 1999, 1), u"item1000");
}

// The rows a find's count brought, and a new record, are painted in one frame, not two.
TEST_F(DbbGridCommands, TheCountsEventAndANewRecordPaintOneFrame) {
  ASSERT_TRUE(OpenWindow(kPeople));
  DbbTableSource* s = session()->source;
  Ui::SetGadgetText(int(session()->find_field), u"a");
  Ui::SimulateKey(int(window()), int(session()->find_field), Ui::VK_Return);
  ASSERT_GE(WaitForFoundSetCount(DbbTableSource_FoundSet(s), 10000), 0);
  G_GridFramesPainted = 0;
  HandleDbbCountEvent(session());
  EXPECT_EQ(G_GridFramesPainted, 1);
  EXPECT_EQ(Counter(), u"1 of 4 (found) / 10 (total)");
  EXPECT_EQ(DbbTableSource_CellText(s, 0, 1), u"Ann");
  Pump();

  G_GridFramesPainted = 0;
  ASSERT_EQ(NewDbbRecord(0, session()), 1);
  EXPECT_EQ(G_GridFramesPainted, 1);
  EXPECT_EQ(grid()->CurRow, 4);
}

TEST_F(DbbGridCommands, DeleteAsksRemovesTheRowInItsOwnTransactionAndMovesUpAtTheEnd) {
  ASSERT_TRUE(OpenWindow(kPeople));
  DbbGridContext* g = grid();
  ClickCell(4, 1);
  Answer(Ui::Answer_No);
  Command(1003);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back().title, u"Delete Record");
  EXPECT_EQ(Messages().back().text, u"Are you sure you want to permanently delete record 5?");
  EXPECT_EQ(Stored(u"SELECT count(*) FROM people"), u"10");

  const uint64_t commits = DbCommitCount();
  ASSERT_EQ(DbbTableSource_SetCell(g->Source, 4, 1, u"Eve", nullptr), 1);
  Answer(Ui::Answer_Yes);
  Command(1003);
  EXPECT_EQ(Stored(u"SELECT count(*) FROM people"), u"9");
  EXPECT_FALSE(DbbTableSource_IsRowDirty(g->Source, -1)) << "the deleted row's staged edits went with it";
  EXPECT_EQ(Stored(u"SELECT count(*) FROM people WHERE id = 5"), u"0");
  EXPECT_EQ(DbCommitCount(), commits + 1) << "other windows reload at activation";
  EXPECT_EQ(g->CurRow, 4);

  ClickCell(8, 1);
  Answer(Ui::Answer_Yes);
  Command(1003);
  EXPECT_EQ(g->CurRow, 7) << "the last row went: the cursor is on the new last row";
  EXPECT_EQ(Counter(), u"8 of 8");
}

TEST_F(DbbGridCommands, DeletingThePendingRecordRunsNoSqlAndARefusedDeleteSaysWhy) {
  ASSERT_TRUE(OpenWindow(u"CREATE TABLE parent(id INTEGER PRIMARY KEY, name TEXT);"
                         u"CREATE TABLE child(id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent(id)"
                         u" ON DELETE RESTRICT);"
                         u"INSERT INTO parent VALUES (1, 'one'), (2, 'two'); INSERT INTO child VALUES (1, 1);"));
  SwitchDbbTable(u"parent", session());
  DbbGridContext* g = grid();
  ASSERT_EQ(DbbTableSource_TableName(g->Source), u"parent");
  Command(1001);
  ASSERT_EQ(GridRowCount(g), 3);
  const uint64_t commits = DbCommitCount();
  Answer(Ui::Answer_Yes);
  Command(1003);
  EXPECT_EQ(GridRowCount(g), 2);
  EXPECT_EQ(DbCommitCount(), commits);
  EXPECT_EQ(g->CurRow, 1);

  ClickCell(0, 1);
  Answer(Ui::Answer_Yes);
  const size_t before = Messages().size();
  Command(1003);
  ASSERT_EQ(Messages().size(), before + 2);
  EXPECT_EQ(Messages().back().title, u"Delete Record");
  EXPECT_EQ(Messages().back().text.rfind(u"Could not delete the record: ", 0), 0u) << Utf16ToUtf8(Messages().back().text);
  EXPECT_EQ(Stored(u"SELECT count(*) FROM parent"), u"2");
  EXPECT_EQ(GridRowCount(g), 2);
}

TEST_F(DbbGridCommands, CtrlEnterCommitsWhatTheEditorHolds) {
  ASSERT_TRUE(OpenWindow(kPeople));
  DbbGridContext* g = grid();
  ClickCell(1, 1);
  Key(Ui::VK_Return);
  ASSERT_EQ(g->Editing, 1);
  Ui::SetGadgetText(int(g->EditGadget), u"Bea");
  Command(1004);
  EXPECT_EQ(g->Editing, 0);
  EXPECT_EQ(Stored(u"SELECT name FROM people WHERE id = 2"), u"Bea");
  EXPECT_FALSE(DbbTableSource_IsRowDirty(g->Source, -1));

  // Ctrl+N with the editor open stages its text, commits, then adds the record.
  Key(Ui::VK_Return);
  Ui::SetGadgetText(int(g->EditGadget), u"Bee");
  Command(1001);
  EXPECT_EQ(Stored(u"SELECT name FROM people WHERE id = 2"), u"Bee");
  EXPECT_EQ(g->CurRow, 10);
  EXPECT_EQ(g->Editing, 0);
}

TEST_F(DbbGridCommands, ViewsKeepTheRowAndTheEditItemsStayDisabledOutsideTheDesigner) {
  ASSERT_TRUE(OpenWindow(kPeople));
  DbbGridContext* g = grid();
  for (int i = 0; i < 4; ++i) Key(Ui::VK_Down);
  Command(1017);
  EXPECT_EQ(session()->view_mode, 1);
  EXPECT_EQ(Ui::GetGadgetText(int(session()->view_button)), u"Grid View");
  EXPECT_FALSE(Ui::IsGadgetVisible(canvas()));
  Command(1017);
  EXPECT_EQ(session()->view_mode, 0);
  EXPECT_EQ(Ui::GetGadgetText(int(session()->view_button)), u"Form View");
  EXPECT_TRUE(Ui::IsGadgetVisible(canvas()));
  EXPECT_EQ(g->CurRow, 4);

  Command(1019);
  EXPECT_EQ(session()->view_mode, 2);
  EXPECT_EQ(Ui::GetGadgetText(int(session()->designer_button)), u"Exit Design");
  for (int id = 1020; id <= 1027; ++id) EXPECT_FALSE(Ui::IsMenuItemEnabled(int(window()), id)) << id;
  Command(1020);  // nothing to undo outside a designer
  Command(1017);
  EXPECT_EQ(session()->view_mode, 0);
  EXPECT_EQ(Ui::GetGadgetText(int(session()->designer_button)), u"Designer");

  Command(1006);
  EXPECT_EQ(Ui::GetActiveGadget(), int(session()->find_field)) << "Ctrl+F in the grid: the quick find";
}

TEST_F(DbbGridCommands, NewWindowHelpAndTheReportWindowsWithoutTheirOwners) {
  ASSERT_TRUE(OpenWindow(kPeople));
  Command(1018);
  ASSERT_EQ(DbbSessionCount(), 2);
  DbbSession* second = G_DbbSessionMap.Sessions().back();
  EXPECT_EQ(DbbTableSource_TableName(second->source), u"people");
  EXPECT_EQ(second->source->Db, session()->source->Db);

  std::u16string topic;
  const auto saved = G_DbbShellSlots.openHelp;
  G_DbbShellSlots.openHelp = [&](const std::u16string& t, int64_t) { topic = t; };
  Command(1040);
  G_DbbShellSlots.openHelp = saved;
  EXPECT_EQ(topic, u"db-builder");

  const auto savedBuilder = G_DbbReportWindowSlots.scriptBuilderDialog;
  G_DbbReportWindowSlots.scriptBuilderDialog = {};
  Command(1035);
  G_DbbReportWindowSlots.scriptBuilderDialog = savedBuilder;
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back().text, u"Script Builder: not available in this build.");
}

// Ctrl+O on the database already open keeps it open and reads its tables again: one another
// program made meanwhile is in the table list, and the window stays on its table.
TEST_F(DbbGridCommands, OpeningTheOpenDatabaseAgainShowsATableMadeElsewhere) {
  ASSERT_TRUE(OpenWindow(kPeople));
  sqlite3* before = G_DbbDatabase;
  const std::u16string path = Utf8ToUtf16(dir_ + "/grid.sqlite");
  sqlite3* other = nullptr;
  ASSERT_EQ(DbOpen(path, false, &other), 0);
  ASSERT_EQ(DbExec(other, u"CREATE TABLE made_elsewhere(id INTEGER PRIMARY KEY);"), 0);
  DbClose(other);
  const int combo = int(session()->table_combo);
  ASSERT_EQ(Ui::CountGadgetItems(combo), 1);
  AnswerPath(path);
  Key('O' | Ui::KeyCtrl);
  EXPECT_EQ(G_DbbDatabase, before);
  ASSERT_EQ(Ui::CountGadgetItems(combo), 2);
  EXPECT_EQ(Ui::GetGadgetItemText(combo, 0), u"made_elsewhere");
  EXPECT_EQ(Ui::GetGadgetText(combo), u"people");
  EXPECT_EQ(DbbTableSource_TableName(session()->source), u"people");
}

TEST_F(DbbGridCommands, ATableSwitchThatCannotCommitTheRowStaysOnTheTable) {
  ASSERT_TRUE(OpenWindow(std::u16string(kPeople) + u"CREATE TABLE zoo(id INTEGER PRIMARY KEY, kind TEXT);"));
  DbbGridContext* g = grid();
  ASSERT_EQ(DbbTableSource_TableName(g->Source), u"people");
  ClickCell(1, 2);
  Key(Ui::VK_Return);
  Ui::SetGadgetText(int(g->EditGadget), u"-5");  // CHECK (qty >= 0)
  const int combo = int(session()->table_combo);
  Ui::SetGadgetState(combo, 1);  // zoo
  Pump();
  EXPECT_EQ(DbbTableSource_TableName(g->Source), u"people");
  EXPECT_EQ(Ui::GetGadgetText(combo), u"people");
  EXPECT_FALSE(Messages().empty());
  EXPECT_TRUE(DbbTableSource_IsRowDirty(g->Source, 1)) << "the typed value is kept, not lost";

  // Once the row is fixed the switch goes through, and the grid starts at the top of zoo.
  Key(Ui::VK_Escape);
  Ui::SetGadgetState(combo, 1);
  Pump();
  EXPECT_EQ(DbbTableSource_TableName(g->Source), u"zoo");
  EXPECT_EQ(g->CurRow, 0);
}

}  // namespace
