// What a DB Builder form script reaches through the slots the start-up registration fills: the
// table source of the form's related rows, and closing the script's window, which goes the
// close box's way on a later turn of the loop (the running script keeps its form until then).
#include <gtest/gtest.h>

#include "app/program_slots.h"
#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/forms/script/form_script_slots.h"
#include "dbbuilder/forms/state/dbb_form.h"
#include "dbbuilder/ui/window/dbb_toolbar_row.h"
#include "dbbuilder/ui/window/dbb_view_modes.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/commands/command_services.h"
#include "shell/startup/main_loop.h"
#include "tests/support/test_env.h"

namespace {

// Opens a DB Builder window on a small customers/orders database and calls the form-script slots
// against it. SetUp builds the file with the Dbb functions, closes that handle, then opens the
// file again through the command service, so session_ belongs to the window. Both tests need the
// form that the switch to customers and view mode 1 bring up. A close asked for through a slot
// takes effect when RunQueuedEvents turns the loop. TearDown closes a window that is still open
// before it stops the workers and takes the requester hook away.
class DbBuilderScriptSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    FillProgramSlots();
    path_ = QuorvexTest::TestDir() + "/shop.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(Dbb::DbOpen(Utf8ToUtf16(path_), false, &db), 0);
    ASSERT_TRUE(Dbb::CreateDbbSchema(db, u"1.0.0"));
    ASSERT_EQ(Dbb::DbExec(db, u"CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT);"
                              u"CREATE TABLE orders(id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers(id));"
                              u"INSERT INTO customers VALUES (1, 'Ann'); INSERT INTO orders VALUES (1, 1), (2, 1);"),
              0);
    Dbb::DbClose(db);
    Ui::SetRequesterHook([](const Ui::RequesterCall&) {
      Ui::RequesterAnswer a;
      a.answer = Ui::Answer_No;  // "save the changed record?": no
      return a;
    });
    ASSERT_TRUE(G_CommandServices.openInDbBuilder);
    G_CommandServices.openInDbBuilder(path_);
    session_ = Dbb::G_DbbSessionMap.First();
    ASSERT_NE(session_, nullptr);
    Dbb::SwitchDbbTable(u"customers", session_);
    Dbb::SetDbbViewMode(1, session_);
    ASSERT_NE(session_->form, nullptr);
  }
  void TearDown() override {
    // The first test leaves its session open and the second has already closed it, hence the count
    // check.
    if (Dbb::DbbSessionCount() > 0) CloseDbbWindowsBeforeExit();
    ShutdownWorkers();
    Ui::SetRequesterHook({});
  }
  // Hands the queued events to the editor's loop until none is left.
  static void RunQueuedEvents() {
    // Ends at the first wait that returns 0. The limit of 200 turns keeps a window that goes on
    // producing events from hanging the test.
    for (int turns = 0; turns < 200 && Ui::WaitWindowEvent(20) != 0; ++turns) RouteMainLoopEvent(Ui::CurrentEvent());
  }

  std::string path_;
  Dbb::DbbSession* session_ = nullptr;
};

TEST_F(DbBuilderScriptSlots, TheRelatedSourceIsThePanelsWithoutPortals) {
  const auto& slots = Dbb::G_DbbFormScript;
  ASSERT_TRUE(slots.formRelatedTableSource);
  Dbb::DbbTableSource* related = slots.formRelatedTableSource(session_->form);
  ASSERT_NE(related, nullptr);
  EXPECT_EQ(related, session_->form->related_source);
  // orders is found through its foreign key: customer_id references customers, the table the form
  // shows.
  EXPECT_EQ(Dbb::DbbTableSource_TableName(related), u"orders");
  EXPECT_EQ(Dbb::DbbTableSource_Database(related), Dbb::G_DbbDatabase);
}

TEST_F(DbBuilderScriptSlots, CloseWindowClosesTheDbBuilderWindowOnALaterTurnOnly) {
  const auto& slots = Dbb::G_DbbFormScript;
  ASSERT_TRUE(slots.closeWindow);
  const int other = Ui::OpenWindow(Ui::Any, 0, 0, 200, 100, u"not a DB Builder window", 0);
  ASSERT_GE(other, 0);
  // Neither a window of another kind nor the number 0 may close anything: after the loop has run,
  // the plain window and the one session are still there.
  slots.closeWindow(other);
  slots.closeWindow(0);
  RunQueuedEvents();
  EXPECT_TRUE(Ui::IsWindow(other));
  EXPECT_EQ(Dbb::DbbSessionCount(), 1);
  Ui::CloseWindow(other);

  const int64_t window = session_->window;
  std::u16string message;
  // Leaves an unsaved change in row 0, so the close meets the save question and the hook's No has
  // to let it go on.
  ASSERT_TRUE(Dbb::DbbTableSource_SetCell(session_->source, 0, 1, u"changed", &message));
  slots.closeWindow(window);
  EXPECT_EQ(Dbb::DbbSessionCount(), 1) << "the form outlives the script that asked";
  EXPECT_TRUE(Ui::IsWindow(int(window)));
  RunQueuedEvents();
  EXPECT_EQ(Dbb::DbbSessionCount(), 0);
  EXPECT_FALSE(Ui::IsWindow(int(window)));
}

}  // namespace
