// A file dialog shown on the folder of the open database keeps SQLite's locks: POSIX drops every
// fcntl lock a process holds on a file when any descriptor of that file is closed, so a dialog
// that opens the files it lists (to guess their types or icons) would take the connection's
// locks away, and another program would then checkpoint and delete the WAL under the window.
// Each dialog runs for real offscreen, lists the folder and is cancelled; a child process asks
// the kernel which locks are held.
#include <unistd.h>

#include <string>

#include "dbbuilder/data/dbb_database_file.h"
#include "dbbuilder/data/source/table_source.h"
#include "tests/dbbuilder/data/sqlite_locks.h"
#include "tests/dbbuilder/ui/dbb_window_fixture.h"
#include "platform/ui/drawing/ui_printer.h"
#include "tests/support/command_output.h"

namespace {

using namespace Dbb;
using DbbWindowTest::DbbWindowFixture;
using namespace DbbTest;

class DbbDialogLocks : public DbbWindowFixture {
 protected:
  void TearDown() override {
    Ui::RunUnseenFileDialogs(false);
    DbbWindowFixture::TearDown();
  }
  // lk.sqlite open in a window through the program's connection, in WAL mode, with one row read.
  void OpenLk() {
    session_ = OpenInWindow(name_, u"CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT);"
                                         u"INSERT INTO t VALUES (1, 'one');");
    ASSERT_NE(session_, nullptr);
    ASSERT_NE(session_->source, nullptr);
    ASSERT_EQ(DbbTableSource_CellText(session_->source, 0, 1), u"one");
    db_ = dir_ + "/" + name_;
    // From here on every requester is the real dialog, offscreen, cancelled once it has listed.
    Ui::SetRequesterHook({});
    Ui::RunUnseenFileDialogs(true);
  }
  void ExpectLocksHeld(const std::string& after) {
    EXPECT_TRUE(LockedByUs(db_, kSharedFirst, kSharedSize)) << "database file, after " << after;
    EXPECT_TRUE(LockedByUs(db_ + "-shm", kShmDms, 1)) << "WAL index, after " << after;
  }
  // Every kind of file requester the program has, each on the database's folder.
  void RunEveryRequester() {
    const std::u16string folder = Utf8ToUtf16(dir_);
    EXPECT_EQ(Ui::OpenFileRequester(u"Open Database", folder, u"SQLite|*.sqlite;*.db|All files|*"), u"");
    ExpectLocksHeld("the open requester");
    EXPECT_TRUE(Ui::OpenFilesRequester(u"Select files", folder, u"All files|*").empty());
    ExpectLocksHeld("the multiple-file requester");
    EXPECT_EQ(Ui::SaveFileRequester(u"Export PDF Report", folder + u"/report.pdf", u"PDF|*.pdf"), u"");
    ExpectLocksHeld("the save requester");
    EXPECT_EQ(Ui::PathRequester(u"Select directory", folder), u"");
    ExpectLocksHeld("the folder requester");
  }

  DbbSession* session_ = nullptr;
  std::string name_ = "lk.sqlite";
  std::string db_;
};

TEST_F(DbbDialogLocks, EveryFileRequesterOnTheDatabasesFolderLeavesItsLocksInPlace) {
  OpenLk();
  ExpectLocksHeld("the open");
  RunEveryRequester();
}

TEST_F(DbbDialogLocks, ThePrinterDialogLeavesTheLocksOfADatabaseInTheFolderItsFileFieldCompletesFrom) {
  // The "print to file" field completes names from the home folder.
  const char* home = getenv("HOME");
  ASSERT_TRUE(home && *home);
  dir_ = home;
  name_ = "print-lk.sqlite";
  OpenLk();
  EXPECT_FALSE(Ui::PrintRequester(int(session_->window)));
  ExpectLocksHeld("the printer dialog");
  Dbb::CloseAllDbbWindows(0);
  ASSERT_TRUE(Dbb::CloseDbbSessionDatabase());
  unlink(db_.c_str());
}

TEST_F(DbbDialogLocks, TheFileTypeProbeOfTheOpenDatabaseLeavesItsLocksInPlace) {
  OpenLk();
  EXPECT_TRUE(IsDbbDatabaseFile(Utf8ToUtf16(db_)));
  ExpectLocksHeld("the file-type probe");
}

TEST_F(DbbDialogLocks, AnOutsideWriteAfterTheDialogsAndTheWindowsNextCommitBothSurvive) {
  OpenLk();
  RunEveryRequester();
  // Another program writes and closes; the window then commits an edit of its record.
  const std::string outside = QuorvexTest::CommandOutput("sqlite3 '" + db_ +
                                                         "' \"insert into t values (2, 'outside'); select count(*) from t;\" 2>&1");
  EXPECT_EQ(outside, "2\n");
  std::u16string error;
  ASSERT_TRUE(DbbTableSource_SetCell(session_->source, 0, 1, u"edited", &error)) << Utf16ToUtf8(error);
  ASSERT_TRUE(DbbTableSource_Commit(session_->source, 0, &error, 0, 0, 0, 0)) << Utf16ToUtf8(error);
  Dbb::CloseAllDbbWindows(0);
  ASSERT_TRUE(Dbb::CloseDbbSessionDatabase());
  const std::string rows = QuorvexTest::CommandOutput("sqlite3 '" + db_ + "' 'select id, name from t order by id' 2>&1");
  EXPECT_EQ(rows, "1|edited\n2|outside\n");
}

}  // namespace
