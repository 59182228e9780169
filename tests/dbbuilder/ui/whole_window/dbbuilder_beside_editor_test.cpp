// DB Builder next to the editor, as the start-up registration wires it: the editor's command
// opens the window with the database, the editor's loop hands the window its count event, and
// the editor's exit closes the DB Builder windows first (a kept window stops the exit) and then
// the DB Builder database.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "app/program_slots.h"
#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "shell/commands/command_services.h"
#include "shell/startup/main_loop.h"
#include "tests/support/test_env.h"

namespace {

TEST(DbBuilderBesideTheEditor, TheExitClosesItsWindowsUnlessOneIsKept) {
  FillProgramSlots();
  const std::string path = QuorvexTest::TestDir() + "/shop.sqlite";
  sqlite3* db = nullptr;
  ASSERT_EQ(Dbb::DbOpen(Utf8ToUtf16(path), false, &db), 0);
  ASSERT_TRUE(Dbb::CreateDbbSchema(db, u"1.0.0"));
  ASSERT_EQ(Dbb::DbExec(db, u"CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO items VALUES (1, 'a'), (2, 'b');"), 0);
  Dbb::DbClose(db);
  std::deque<int> answers;
  Ui::SetRequesterHook([&answers](const Ui::RequesterCall&) {
    Ui::RequesterAnswer a;
    a.answer = answers.empty() ? Ui::Answer_Ok : answers.front();
    if (!answers.empty()) answers.pop_front();
    return a;
  });

  ASSERT_TRUE(G_CommandServices.openInDbBuilder);
  G_CommandServices.openInDbBuilder(path);
  Dbb::DbbSession* s = Dbb::G_DbbSessionMap.First();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(Dbb::G_DbbDatabase, nullptr);
  EXPECT_TRUE(std::filesystem::exists(path + ".lock"));

  // The found-set count's event reaches the DB Builder window, not the editor's workers.
  Ui::SetGadgetText(int(s->counter_label), u"stale");
  Ui::UiEvent count;
  count.kind = 0x10064;
  count.window = int(s->window);
  count.type = 110;
  RouteMainLoopEvent(count);
  EXPECT_EQ(Ui::GetGadgetText(int(s->counter_label)), u"1 of 2");

  std::u16string message;
  ASSERT_TRUE(Dbb::DbbTableSource_SetCell(s->source, 0, 1, u"edited", &message));
  answers = {Ui::Answer_Cancel};
  EXPECT_EQ(CloseDbbWindowsBeforeExit(), 0) << "Cancel keeps the window and stops the exit";
  EXPECT_EQ(Dbb::DbbSessionCount(), 1);
  EXPECT_NE(Dbb::G_DbbDatabase, nullptr);
  answers = {Ui::Answer_No};
  EXPECT_EQ(CloseDbbWindowsBeforeExit(), 1);
  EXPECT_EQ(Dbb::DbbSessionCount(), 0);
  EXPECT_EQ(Dbb::G_DbbDatabase, nullptr);
  EXPECT_FALSE(std::filesystem::exists(path + ".lock"));
  ShutdownWorkers();
  Ui::SetRequesterHook({});
}

}  // namespace
