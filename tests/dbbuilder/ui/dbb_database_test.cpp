// The database of the DB Builder windows: opening (refusals, newer schemas, the metadata
// question), New Database, the demo's working copies, Close Database with pending edits, the
// clone and the compacted copy, the launch next to the editor, and boxes while no window is open.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/database/database_files.h"
#include "dbbuilder/ui/launch/dbb_launch.h"
#include "dbbuilder/ui/window/dbb_commands.h"
#include "platform/os/folders.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/ui/dbb_window_fixture.h"

namespace {

using namespace Dbb;
using DbbWindowTest::DbbWindowFixture;

// Exercises how the DB Builder windows open, create, copy and close databases, using real files in
// the fixture's folder. Tests queue answers for the dialogs with Answer and AnswerPath before the
// call that shows them, then check the recorded calls, the window's title and table list, and the
// files on disk. The open database is one process-wide connection, G_DbbDatabase, shared by all
// windows, so a test looks at that pointer to see whether a call replaced it, kept it or closed
// it.
constexpr char16_t kShop[] =
    u"CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT NOT NULL, code TEXT UNIQUE);"
    u"INSERT INTO items VALUES (1, 'Cup', 'C'), (2, 'Pot', 'P');"
    u"CREATE TABLE _notes(x); CREATE TABLE alpha(id INTEGER PRIMARY KEY);";

// Reads a whole file for exact comparison. A file that cannot be opened gives an empty string, not
// an error.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool Exists(const std::u16string& path) { return std::filesystem::exists(Utf16ToUtf8(path)); }

// Returns the entries in display order, so comparisons check sorting as well as content.
std::vector<std::u16string> ComboItems(const DbbSession* s) {
  std::vector<std::u16string> out;
  for (int i = 0; i < Ui::CountGadgetItems(int(s->table_combo)); ++i)
    out.push_back(Ui::GetGadgetItemText(int(s->table_combo), i));
  return out;
}

// Adds a shortcut for showing a window; the temporary folder, the queued answers and the recorded
// calls come from the fixture.
class DbbDatabase : public DbbWindowFixture {
 protected:
  // Shows the window and turns its number into the session that the commands take. No database is
  // opened here; each test does that itself.
  DbbSession* Window() { return DbbSessionByWindow(ShowDbbWindow(u"", 1024, 768)); }
};

TEST_F(DbbDatabase, OpeningAFileShowsItsTablesAndClosingLeavesNothingBeside) {
  const std::u16string path = MakeDatabase("shop.sqlite", kShop);
  DbbSession* s = Window();
  ASSERT_TRUE(DbbOpenDatabase(path, s));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Ui::GetWindowTitle(int(s->window)), u"DB Builder - shop.sqlite");
  // The script creates items, _notes and alpha in that order. The list is sorted and leaves out
  // the name with a leading underscore, so alpha comes first and is also the table shown.
  EXPECT_EQ(ComboItems(s), (std::vector<std::u16string>{u"alpha", u"items"}));
  EXPECT_EQ(DbbTableSource_TableName(s->source), u"alpha");
  // A database opened for writing has a .lock file beside it for as long as it is open.
  EXPECT_TRUE(Exists(path + u".lock"));
  ASSERT_TRUE(CloseDbbSessionDatabase());
  EXPECT_EQ(G_DbbDatabase, nullptr);
  EXPECT_FALSE(Exists(path + u".lock"));
  // An empty -wal file may stay behind; one with content would mean that changes were not yet
  // moved into the database file.
  EXPECT_FALSE(Exists(path + u"-wal") && std::filesystem::file_size(Utf16ToUtf8(path + u"-wal")) > 0);
  EXPECT_EQ(Ui::GetWindowTitle(int(s->window)), u"DB Builder");
  EXPECT_TRUE(ComboItems(s).empty());
  EXPECT_EQ(Ui::GetGadgetText(int(s->counter_label)), u"0 of 0");
}

TEST_F(DbbDatabase, RefusedOpensSayWhyAndKeepThePreviousDatabase) {
  const std::u16string shop = MakeDatabase("shop.sqlite", kShop);
  // Version 4 is one above the 3 that a new database gets, so it stands for a schema this program
  // does not know.
  const std::u16string newer = MakeDatabase("newer.sqlite", u"PRAGMA user_version = 4;");
  DbbSession* s = Window();
  ASSERT_TRUE(DbbOpenDatabase(shop, s));
  // Kept to prove that a refused open leaves the same connection in place, instead of closing it
  // and opening the file again.
  sqlite3* before = G_DbbDatabase;
  const std::u16string missing = Utf8ToUtf16(dir_ + "/missing.sqlite");
  const struct {
    std::u16string path, title, text;
    int icon;
  } cases[] = {
      {missing, u"Open Database Error", u"Failed to open database:\nDatabase file not found: " + missing,
       Ui::Msg_IconError},
      {newer, u"Database Migration",
       u"This database was created by a newer version of Quorvex DB Builder and cannot be opened.",
       Ui::Msg_IconWarning},
  };
  for (const auto& c : cases) {
    // Cleared for each case so that the count of one below covers this open alone.
    calls_.clear();
    EXPECT_FALSE(DbbOpenDatabase(c.path, s));
    ASSERT_EQ(Messages().size(), 1u) << Utf16ToUtf8(c.path);
    EXPECT_EQ(Messages()[0].title, c.title);
    EXPECT_EQ(Messages()[0].text, c.text);
    // The mask keeps only the icon bits, as the flags also carry the choice of buttons.
    EXPECT_EQ(Messages()[0].flags & 0xF0, c.icon);
    EXPECT_EQ(G_DbbDatabase, before);
    EXPECT_EQ(Ui::GetWindowTitle(int(s->window)), u"DB Builder - shop.sqlite");
  }
  // A refused file must not keep a lock, or later opens would find it marked as in use.
  EXPECT_FALSE(Exists(newer + u".lock"));
}

TEST_F(DbbDatabase, AFileWithoutMetadataIsAskedAboutAndNoLeavesItUntouched) {
  const std::u16string plain = MakeDatabase("plain.sqlite", u"CREATE TABLE t(a);", false);
  DbbSession* s = Window();
  // Queued before the open, since the question comes up inside that call.
  Answer(Ui::Answer_No);
  // No is not a refusal: the file opens all the same, just without metadata.
  ASSERT_TRUE(DbbOpenDatabase(plain, s));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, u"This database does not contain DB Builder metadata.\nAdd DB Builder metadata to this file?");
  // In LIKE an underscore matches any character, so each one is escaped to be taken literally. The
  // -1 is returned if the query fails, which keeps a failure apart from a true count of 0.
  EXPECT_EQ(DbQueryInt(G_DbbDatabase, u"SELECT count(*) FROM sqlite_master WHERE name LIKE '\\_dbb\\_%' ESCAPE '\\';", -1), 0);
  // The file has to be closed first, because opening the database that is already open returns
  // early and would not ask again.
  ASSERT_TRUE(CloseDbbSessionDatabase());
  Answer(Ui::Answer_Yes);
  ASSERT_TRUE(DbbOpenDatabase(plain, s));
  EXPECT_EQ(DbQueryInt(G_DbbDatabase, u"SELECT count(*) FROM _dbb_meta;", -1), 1);
  // The metadata tables just added start with an underscore, so only t is listed.
  EXPECT_EQ(ComboItems(s), std::vector<std::u16string>{u"t"});
}

TEST_F(DbbDatabase, NewDatabaseAppendsTheExtensionAndAsksAboutAnExistingPlainFile) {
  DbbSession* s = Window();
  // The chosen name has no extension; the title below shows that .sqlite was added.
  AnswerPath(Utf8ToUtf16(dir_ + "/fresh"));
  ASSERT_TRUE(HandleDbbWindowEvent(1014, s) == 0 && G_DbbDatabase);
  EXPECT_EQ(Ui::GetWindowTitle(int(s->window)), u"DB Builder - fresh.sqlite");
  EXPECT_EQ(calls_[0].title, u"New SQLite Database");
  EXPECT_EQ(calls_[0].initial, u"database.sqlite");
  // A new database is stamped with the current schema version, 3.
  EXPECT_EQ(DbQueryInt(G_DbbDatabase, u"PRAGMA user_version;", -1), 3);
  const std::u16string plain = MakeDatabase("plain.sqlite", u"CREATE TABLE t(a);", false);
  // Answers are queued in the order the dialogs come: first the path, then the metadata question.
  AnswerPath(plain);
  Answer(Ui::Answer_No);
  HandleDbbWindowEvent(1014, s);
  // Choosing an existing file opens it and keeps its content; it is not replaced by an empty one.
  EXPECT_EQ(Ui::GetWindowTitle(int(s->window)), u"DB Builder - plain.sqlite");
  EXPECT_EQ(Messages().back().text,
            u"This database does not contain DB Builder metadata.\nAdd DB Builder metadata to this file?");
  ASSERT_TRUE(CloseDbbSessionDatabase());
  // A separate connection, opened after the close, reads what is really in the file and not what
  // the window's connection held.
  sqlite3* check = nullptr;
  ASSERT_EQ(DbOpen(plain, true, &check), 0);
  EXPECT_EQ(DbQueryInt(check, u"SELECT count(*) FROM sqlite_master WHERE name LIKE '\\_dbb\\_%' ESCAPE '\\';", -1), 0)
      << "No adds no metadata";
  // 0 is SQLite's default, so the file was not stamped with version 3 either.
  EXPECT_EQ(DbQueryInt(check, u"PRAGMA user_version;", -1), 0);
  DbClose(check);
}

TEST_F(DbbDatabase, AReadOnlyOpenSaysSoAndTheOpenFileIsNotRefusedAgain) {
  const std::u16string path = MakeDatabase("shop.sqlite", kShop);
  const std::u16string plain = MakeDatabase("plain.sqlite", u"CREATE TABLE t(a);", false);
  DbbSession* s = Window();
  ASSERT_TRUE(DbbOpenDatabase(path, s));
  // The first open left a .lock beside the file. Opening it again from the same program must
  // succeed and not trip over that lock.
  EXPECT_TRUE(DbbOpenDatabase(path, s)) << "already the open database";
  EXPECT_TRUE(Messages().empty());
  sqlite3* before = G_DbbDatabase;
  // The same file spelled another way. An unchanged pointer shows that the file is recognised by
  // more than its path text.
  EXPECT_TRUE(DbbOpenDatabase(Utf8ToUtf16(dir_ + "/./shop.sqlite"), s));
  EXPECT_EQ(G_DbbDatabase, before);
  // Takes away write permission from everyone, the owner included, so the open has to fall back to
  // read-only.
  chmod(Utf16ToUtf8(plain).c_str(), 0444);
  ASSERT_TRUE(DbbOpenDatabase(plain, s));
  ASSERT_EQ(Messages().size(), 1u) << "no metadata question for a file that cannot take it";
  EXPECT_EQ(Messages()[0].title, u"Open Database");
  EXPECT_EQ(Messages()[0].text, u"The database file is write-protected, so it was opened read-only.");
  // A successful open replaces the previous database and releases its lock, even when the new one
  // is read-only.
  EXPECT_FALSE(Exists(path + u".lock")) << "the previous database was closed";
  // A read-only open creates no lock file.
  EXPECT_FALSE(Exists(plain + u".lock"));
}

TEST_F(DbbDatabase, AWriteProtectedWalDatabaseOpensReadOnlyAndLeavesItsFolderAsItWas) {
  // The last close took the -wal and -shm away; the header still says WAL.
  const std::u16string path = MakeDatabase("ro.sqlite", std::u16string(u"PRAGMA journal_mode = WAL;") + kShop);
  // Bytes 18 and 19 of an SQLite header are the write and read versions, and 2 in both means WAL.
  // This confirms that the case is really set up before the rest relies on it.
  ASSERT_EQ(Bytes(Utf16ToUtf8(path)).substr(18, 2), std::string("\x02\x02"));
  chmod(Utf16ToUtf8(path).c_str(), 0444);
  // Taken before the open. Reading a WAL database normally creates -wal and -shm files in its
  // folder, and the comparisons below would show them.
  const std::vector<std::string> before = QuorvexTest::FolderEntries(dir_);
  DbbSession* s = Window();
  ASSERT_TRUE(DbbOpenDatabase(path, s));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, u"The database file is write-protected, so it was opened read-only.");
  EXPECT_EQ(ComboItems(s), (std::vector<std::u16string>{u"alpha", u"items"}));
  SwitchDbbTable(u"items", s);
  // Reads an actual record: row 1, column 1, both counted from 0, is the name of the second item.
  // Listing tables alone would not prove that rows can be read.
  EXPECT_EQ(DbbTableSource_CellText(s->source, 1, 1), u"Pot");
  EXPECT_EQ(QuorvexTest::FolderEntries(dir_), before) << "while open";
  ASSERT_TRUE(CloseDbbSessionDatabase());
  EXPECT_EQ(QuorvexTest::FolderEntries(dir_), before) << "after the close";
}

TEST_F(DbbDatabase, AFileWithTheSqliteMagicAndGarbageIsAnErrorAndStaysAsItWas) {
  // A real header (page size, payload fractions) over a body of garbage, and the magic alone
  // before garbage.
  const std::string real = Bytes(Utf16ToUtf8(MakeDatabase("real.sqlite", kShop)));
  // The garbage starts later from case to case: after 24 bytes, after the full 100-byte header,
  // and after 4096 bytes. The last case is the 16-byte magic and 4080 bytes of text, 4096 in all.
  // Its string needs the explicit length 16, as the magic ends in a zero byte.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"header.sqlite", real.substr(0, 24) + std::string(8192 - 24, '\xA5')},
      {"schema.sqlite", real.substr(0, 100) + std::string(real.size() - 100, '\xA5')},
      {"pages.sqlite", real.substr(0, 4096) + std::string(real.size() - 4096, '\xA5')},
      {"magic.sqlite", std::string("SQLite format 3\0", 16) + std::string(4080, 'g')},
  };
  DbbSession* s = Window();
  for (const auto& c : cases) {
    const std::string file = dir_ + "/" + c.name;
    { std::ofstream(file, std::ios::binary) << c.bytes; }
    const std::vector<std::string> before = QuorvexTest::FolderEntries(dir_);
    calls_.clear();
    Answer(Ui::Answer_Yes);  // to a metadata question, should one come
    Answer(Ui::Answer_Ok);
    EXPECT_FALSE(DbbOpenDatabase(Utf8ToUtf16(file), s)) << c.name;
    EXPECT_EQ(G_DbbDatabase, nullptr) << c.name;
    // Exactly one box: the damage has to be noticed before the metadata question, which would
    // otherwise show up as a second message.
    ASSERT_EQ(Messages().size(), 1u) << c.name;
    EXPECT_EQ(Messages()[0].title, u"Open Database Error") << c.name;
    // Only the start is compared, since the text goes on with a reason that differs between the
    // cases.
    EXPECT_EQ(Messages()[0].text.rfind(u"Failed to open database:\nFailed to open SQLite database: ", 0), 0u)
        << c.name << ": " << Utf16ToUtf8(Messages()[0].text);
    // The failed open must neither repair nor write to the file, nor leave a lock or journal
    // beside it.
    EXPECT_EQ(Bytes(file), c.bytes) << c.name;
    EXPECT_EQ(QuorvexTest::FolderEntries(dir_), before) << c.name;
  }
}

// Puts a demo database where the program looks for it, relative to the current directory, and
// makes the test's folder that directory. The working directory belongs to the whole process, so
// it has to be restored after each test.
class DbbDemo : public DbbDatabase {
 protected:
  void SetUp() override {
    // Has to run first, because it prepares the folder that the lines below build on.
    DbbDatabase::SetUp();
    ASSERT_TRUE(getcwd(cwd_, sizeof cwd_));
    std::filesystem::create_directories(dir_ + "/templates/bundled");
    const std::u16string made = MakeDatabase("templates/bundled/demo.sqlite", kShop);
    demoBytes_ = Bytes(Utf16ToUtf8(made));
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    DbbDatabase::TearDown();
    // Without this, later tests would run from inside this test's folder.
    [[maybe_unused]] const int rc = chdir(cwd_);
  }
  char cwd_[4096] = {};
  std::string demoBytes_;
};

TEST_F(DbbDemo, EachOpenMakesAFreshCopyAndTheLastCloseDeletesIt) {
  DbbSession* s = Window();
  ASSERT_TRUE(OpenDbbDemoDatabase(s));
  // A copy of the path, not a reference: the next open overwrites the global, and the old name is
  // still needed to check that its file is gone.
  const std::u16string first = G_DbbDemoCopyPath;
  ASSERT_TRUE(OpenDbbDemoDatabase(s));
  const std::u16string second = G_DbbDemoCopyPath;
  const std::regex name("Quorvex_DBB_demo_[0-9A-F]+_[0-9A-F]+\\.sqlite");
  EXPECT_TRUE(std::regex_match(Utf16ToUtf8(DbbFilePart(first)), name));
  EXPECT_TRUE(std::regex_match(Utf16ToUtf8(DbbFilePart(second)), name));
  EXPECT_NE(first, second);
  // Opening the second copy closes the first, and closing a demo copy deletes it.
  EXPECT_FALSE(Exists(first));
  EXPECT_TRUE(Exists(second + u".lock"));
  EXPECT_EQ(Ui::GetWindowTitle(int(s->window)), u"DB Builder - " + DbbFilePart(second));
  EXPECT_TRUE(Bytes(dir_ + "/templates/bundled/demo.sqlite") == demoBytes_) << "the shipped file is never written";
  // Closing the last window also closes the database, which removes the working copy together with
  // its lock. The session must not be used after this.
  EXPECT_EQ(CloseDbbWindow(1, s), 1);
  EXPECT_FALSE(Exists(second));
  EXPECT_FALSE(Exists(second + u".lock"));
  EXPECT_EQ(G_DbbDatabase, nullptr);
}

TEST_F(DbbDemo, AMissingDemoSaysWhere) {
  std::filesystem::remove(dir_ + "/templates/bundled/demo.sqlite");
  DbbSession* s = Window();
  // The program's own copy beside the test binary must not be found from here either.
  if (!FindDbbDemoDatabase(Utf8ToUtf16(dir_), Utf8ToUtf16(Platform_Folders::ExecutableDir())).empty())
    GTEST_SKIP();
  EXPECT_FALSE(OpenDbbDemoDatabase(s));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].title, u"Open Demo Database");
  EXPECT_EQ(Messages()[0].text, u"Demo database not found at templates/bundled/demo.sqlite.");
}

TEST_F(DbbDatabase, CloseDatabaseCommitsEveryWindowOrClosesNothing) {
  const std::u16string path = MakeDatabase("shop.sqlite", kShop);
  DbbSession* a = Window();
  ASSERT_TRUE(DbbOpenDatabase(path, a));
  // A second window on the same connection, with its own table source and therefore its own
  // pending edit.
  DbbSession* b = DbbSessionByWindow(CreateDbbWindow(u"", 1024, 768, u"items"));
  SwitchDbbTable(u"items", a);
  std::u16string message;
  // A valid edit in the first window, left uncommitted so that only the close can save it.
  ASSERT_TRUE(DbbTableSource_SetCell(a->source, 0, 1, u"Mug", &message));
  ASSERT_TRUE(DbbTableSource_SetCell(b->source, 1, 2, u"C", &message));  // a code row 1 holds
  // The second window's code 'C' breaks the UNIQUE rule on commit, so the whole close is called
  // off and the edit stays pending for the user to correct.
  EXPECT_EQ(CloseDbbSessionDatabase(), 0);
  EXPECT_NE(G_DbbDatabase, nullptr);
  EXPECT_TRUE(DbbTableSource_IsRowDirty(b->source, -1));
  // With a free code in the same cell the next close can commit both windows.
  DbbTableSource_SetCell(b->source, 1, 2, u"Q", &message);
  ASSERT_EQ(CloseDbbSessionDatabase(), 1);
  for (DbbSession* s : {a, b}) {
    EXPECT_EQ(Ui::GetGadgetText(int(s->counter_label)), u"0 of 0");
    EXPECT_TRUE(ComboItems(s).empty());
    EXPECT_EQ(Ui::GetWindowTitle(int(s->window)), u"DB Builder");
  }
  sqlite3* check = nullptr;
  ASSERT_EQ(DbOpen(path, true, &check), 0);
  // Counts one row for each window's edit: (Mug, C) matches by name and (Pot, Q) by code, which
  // makes 2.
  EXPECT_EQ(DbQueryInt(check, u"SELECT count(*) FROM items WHERE name = 'Mug' OR code = 'Q';", -1), 2);
  DbClose(check);
}

TEST_F(DbbDatabase, CloneAndCompactedCopyLeaveTheOpenFileAlone) {
  const std::u16string path = MakeDatabase("shop.sqlite", kShop);
  DbbSession* s = Window();
  ASSERT_TRUE(DbbOpenDatabase(path, s));
  // Taken with the database already open, so that only the effect of the two copies is compared.
  const std::string before = Bytes(Utf16ToUtf8(path));
  AnswerPath(Utf8ToUtf16(dir_ + "/copy"));
  EXPECT_TRUE(SaveDbbClone(s));
  AnswerPath(Utf8ToUtf16(dir_ + "/small.sqlite"));
  EXPECT_TRUE(SaveDbbCompactedCopy(s));
  std::vector<Ui::RequesterCall> dialogs, boxes;
  // Separates path dialogs from message boxes and keeps the order within each group, so index 0 is
  // the clone and index 1 the compacted copy.
  for (const auto& c : calls_) (c.kind == Ui::Request_Message ? boxes : dialogs).push_back(c);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].title, u"Save a Clone (Schema & Metadata Only)");
  // The suggested name is built from the open file's name, with the suffix placed before the
  // extension.
  EXPECT_EQ(dialogs[0].initial, u"shop_clone.sqlite");
  EXPECT_EQ(dialogs[1].initial, u"shop_compacted.sqlite");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, u"Save a Clone");
  EXPECT_EQ(boxes[0].text, u"Clone successfully saved to:\n" + Utf8ToUtf16(dir_ + "/copy.sqlite"));
  EXPECT_EQ(boxes[1].text, u"Compacted copy successfully saved to:\n" + Utf8ToUtf16(dir_ + "/small.sqlite"));
  EXPECT_TRUE(Bytes(Utf16ToUtf8(path)) == before) << "the open file is unchanged";
  sqlite3* clone = nullptr;
  ASSERT_EQ(DbOpen(Utf8ToUtf16(dir_ + "/copy.sqlite"), true, &clone), 0);
  // The table is there but has no rows. Had it been missing, the query would fail and give -1
  // instead of 0.
  EXPECT_EQ(DbQueryInt(clone, u"SELECT count(*) FROM items;", -1), 0);
  DbClose(clone);
  // A folder that is not there: the failure's box with the maintenance module's reason.
  calls_.clear();
  AnswerPath(Utf8ToUtf16(dir_ + "/no/such/folder/c.sqlite"));
  EXPECT_FALSE(SaveDbbClone(s));
  AnswerPath(Utf8ToUtf16(dir_ + "/no/such/folder/c.sqlite"));
  EXPECT_FALSE(SaveDbbCompactedCopy(s));
  const std::vector<Ui::RequesterCall> failed = Messages();
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_EQ(failed[0].title, u"Save a Clone Error");
  EXPECT_EQ(failed[0].text.rfind(u"Failed to save clone:\n", 0), 0u);
  // The fixed start, line break included, is 22 characters long, so anything longer carries a
  // reason.
  EXPECT_GT(failed[0].text.size(), 22u) << "with a reason";
  EXPECT_EQ(failed[1].title, u"Save a Compacted Copy Error");
  EXPECT_EQ(failed[1].text.rfind(u"Failed to save compacted copy:\n", 0), 0u);
  EXPECT_EQ(failed[1].flags & 0xF0, Ui::Msg_IconError);
  EXPECT_TRUE(Bytes(Utf16ToUtf8(path)) == before);
}

TEST_F(DbbDatabase, NextToTheEditorAMissingFileIsLoggedAndTheWindowStays) {
  const std::u16string missing = Utf8ToUtf16(dir_ + "/gone.sqlite");
  // Starts from an empty log, so the entry found below was written by this call.
  std::filesystem::remove(DbbLogPath());
  EXPECT_EQ(Mode_OpenInDBBuilder(missing), 0);
  // The open fails but the window is still created and stays, so the user has somewhere to go on
  // from.
  EXPECT_EQ(DbbSessionCount(), 1);
  const int window = int(CurrentDbbWindow());
  EXPECT_TRUE(Ui::HasWindowTimer(window, kDbbActivateTimer));
  const std::string log = Bytes(DbbLogPath());
  EXPECT_NE(log.find("[1] Mode_OpenInDBBuilder: Failed to open database " + Utf16ToUtf8(missing) + "\r\n"),
            std::string::npos)
      << log;
  // An empty path means no file to open: it succeeds and reuses the existing window, so the count
  // stays at 1.
  EXPECT_EQ(Mode_OpenInDBBuilder(u""), 1);
  EXPECT_EQ(DbbSessionCount(), 1);
}

TEST_F(DbbDatabase, BoxesStayHeadlessWhileNoWindowIsOpen) {
  G_DbbMessageBox(u"T", u"text", DbbIcon_Error);
  // With no window to ask from, each question takes the answer that changes nothing: Cancel here
  // and No below.
  EXPECT_EQ(G_DbbAskYesNoCancel(u"T", u"text", DbbIcon_Warning), DbbAnswer_Cancel);
  EXPECT_FALSE(G_DbbAskYesNo(u"T", u"text"));
  EXPECT_FALSE(G_DbbIsWindowVisible(0));
  // None of the calls above reached a requester, which could otherwise block a run that has no
  // user.
  EXPECT_TRUE(calls_.empty());
  Window();
  Answer(Ui::Answer_Yes);
  // Once a window is open the same function really asks and passes on the queued answer.
  EXPECT_TRUE(G_DbbAskYesNo(u"T", u"text"));
  EXPECT_EQ(calls_.size(), 1u);
}

}  // namespace
