// The headless side of the DB Builder windows: the label map, the order of the session map, the
// user tables a window offers, and the names and places of the demo's working copies.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "core/text/text_utf.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/forms/database/database_files.h"
#include "dbbuilder/forms/database/user_tables.h"
#include "dbbuilder/forms/labels/label_map.h"
#include "dbbuilder/forms/session/dbb_session.h"
#include "tests/support/test_env.h"

namespace {

using namespace Dbb;

// Calls the label, session map, table list and demo file functions directly, each test building
// its own input, with the file tests working in the folder from TestDir(). The demo tests follow a
// demo from the list of candidate paths through the search to a working copy and its deletion. For
// labels, a known key gives its own text whatever fallback is passed, an unknown key gives the
// fallback, and an unknown key with an empty fallback gives the key itself.
TEST(DbbLabels, AppTitleWinsAndUnknownKeysFallBack) {
  EXPECT_EQ(DBB_GetLabelText(u"app.title", u"Something else"), u"DB Builder");
  EXPECT_EQ(DBB_GetLabelText(u"app.title", u""), u"DB Builder");
  EXPECT_EQ(DBB_GetLabelText(u"no.such.key", u"Fallback"), u"Fallback");
  EXPECT_EQ(DBB_GetLabelText(u"no.such.key", u""), u"no.such.key");
}

TEST(DbbSessionMapOrder, FirstIsTheOldestWindowWhateverItsNumber) {
  DbbSessionMap map;
  DbbSession a, b, c;
  // The largest number goes in first and the smallest second, so a map ordered by number would
  // answer &b from First() and fail. Once 70000 is removed, the next oldest is 9.
  map.Add(70000, &a);
  map.Add(9, &b);
  map.Add(123, &c);
  EXPECT_EQ(map.First(), &a);
  EXPECT_EQ(map.Find(9), &b);
  EXPECT_EQ(map.Find(8), nullptr);
  EXPECT_EQ(map.Remove(70000), &a);
  EXPECT_EQ(map.First(), &b);
  // A number that is no longer in the map gives null rather than an error, and the count stays at
  // the two sessions left.
  EXPECT_EQ(map.Remove(70000), nullptr);
  EXPECT_EQ(map.Count(), 2);
  EXPECT_EQ(DbbSessionKey(123), u"123");
}

TEST(DbbUserTables, NameOrderWithoutSqliteOrUnderscoreTables) {
  const std::string path = QuorvexTest::TestDir() + "/t.sqlite";
  sqlite3* db = nullptr;
  ASSERT_EQ(DbOpen(Utf8ToUtf16(path), false, &db), 0);
  // AUTOINCREMENT makes SQLite create its own sqlite_sequence table, which gives the filter an
  // internal name to drop. The underscore in x_y is not at the start, so that table has to stay;
  // in a LIKE pattern a bare _ matches any character, so an unescaped '_%' would drop every table.
  ASSERT_EQ(DbExec(db, u"CREATE TABLE zeta(a); CREATE TABLE _dbb_meta(a); CREATE TABLE _hidden(a); "
                       u"CREATE TABLE alpha(a INTEGER PRIMARY KEY AUTOINCREMENT); CREATE TABLE \"x_y\"(a);"),
            0);
  // zeta was created first and is listed last: the order is by name, not by creation.
  EXPECT_EQ(DbbUserTableNames(db), (std::vector<std::u16string>{u"alpha", u"x_y", u"zeta"}));
  EXPECT_EQ(DbbFirstUserTable(db), u"alpha");
  DbClose(db);
  // Without a database both functions give an empty answer.
  EXPECT_TRUE(DbbUserTableNames(nullptr).empty());
  EXPECT_EQ(DbbFirstUserTable(nullptr), u"");
}

TEST(DbbDemoFiles, CandidatesInOrderAndTheFirstThatExists) {
  const std::u16string cwd = Utf8ToUtf16(QuorvexTest::TestDir());
  const std::u16string program = cwd + u"/bin";
  // The two places under the working directory come before the two under the program folder. The
  // ".." parts stay in the text as they are, so the comparison is on the exact strings.
  const std::vector<std::u16string> expected = {
      cwd + u"/templates/bundled/demo.sqlite", cwd + u"/../templates/bundled/demo.sqlite",
      program + u"/data/templates/bundled/demo.sqlite", program + u"/../data/templates/bundled/demo.sqlite"};
  EXPECT_EQ(DbbDemoCandidates(cwd, program), expected);
  EXPECT_EQ(FindDbbDemoDatabase(cwd, program), u"");
  // The last candidate runs through bin/.., which resolves only when bin exists; creating the
  // whole chain makes that folder too.
  std::filesystem::create_directories(Utf16ToUtf8(program + u"/../data/templates/bundled"));
  std::ofstream(Utf16ToUtf8(expected[3])) << "x";
  EXPECT_EQ(FindDbbDemoDatabase(cwd, program), expected[3]);
  // A folder of that name is not a demo.
  std::filesystem::create_directories(Utf16ToUtf8(expected[2]));
  // expected[2] stands before expected[3] in the list, so a search that asked only whether the
  // path exists would now answer the folder.
  EXPECT_EQ(FindDbbDemoDatabase(cwd, program), expected[3]);
}

TEST(DbbDemoFiles, WorkingCopiesHaveFreshNamesAndTheDemosBytes) {
  // Both numbers are written in upper case hex without padding: 255 gives FF, 0 gives 0 and
  // 2147483647 gives 7FFFFFFF.
  EXPECT_EQ(DbbDemoCopyName(0x5F5E100, 0), u"Quorvex_DBB_demo_5F5E100_0.sqlite");
  EXPECT_EQ(DbbDemoCopyName(255, 2147483647), u"Quorvex_DBB_demo_FF_7FFFFFFF.sqlite");
  const std::string dir = QuorvexTest::TestDir();
  const std::string demo = dir + "/demo.sqlite";
  std::ofstream(demo) << "demo bytes";
  // The demo is made read-only so that a copy which took over its mode would fail the write check
  // further down.
  chmod(demo.c_str(), 0444);
  // The tmp folder does not exist yet, and the function is expected to give up with an empty path
  // rather than create it.
  const std::u16string first = MakeDbbDemoWorkingCopy(Utf8ToUtf16(demo), Utf8ToUtf16(dir + "/tmp"));
  EXPECT_EQ(first, u"") << "no folder, no copy";
  std::filesystem::create_directories(dir + "/tmp");
  // Two copies of the same demo into the same folder must not meet under one name, or the second
  // would overwrite the first.
  const std::u16string a = MakeDbbDemoWorkingCopy(Utf8ToUtf16(demo), Utf8ToUtf16(dir + "/tmp"));
  const std::u16string b = MakeDbbDemoWorkingCopy(Utf8ToUtf16(demo), Utf8ToUtf16(dir + "/tmp"));
  const std::regex name("Quorvex_DBB_demo_[0-9A-F]+_[0-9A-F]+\\.sqlite");
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_TRUE(std::regex_match(Utf16ToUtf8(DbbFilePart(a)), name));
  std::ifstream in(Utf16ToUtf8(a));
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, "demo bytes");
  EXPECT_EQ(access(Utf16ToUtf8(a).c_str(), W_OK), 0) << "the copy is the user's to write";
  // The marker is the full file name with ".lock" added, so it ends in ".sqlite.lock"; deleting
  // the copy has to take it along.
  std::ofstream(Utf16ToUtf8(a) + ".lock") << "HOST: x\r\n";
  DeleteDbbFileAndMarker(a);
  EXPECT_FALSE(std::filesystem::exists(Utf16ToUtf8(a)));
  EXPECT_FALSE(std::filesystem::exists(Utf16ToUtf8(a) + ".lock"));
}

TEST(DbbDemoFiles, SaveDialogNames) {
  // Only a dot inside the last path part, and not at its start, counts as an extension. In
  // /a.b/shop the dot belongs to the folder and in /a/.shop it leads the name, so both get .sqlite
  // added.
  const struct {
    const char16_t *in, *out;
  } extension[] = {{u"/a/shop", u"/a/shop.sqlite"}, {u"/a/shop.db", u"/a/shop.db"}, {u"/a.b/shop", u"/a.b/shop.sqlite"},
                   {u"/a/.shop", u"/a/.shop.sqlite"}};
  for (const auto& c : extension) EXPECT_EQ(DbbWithSqliteExtension(c.in), c.out);
  // The default name is the file name without its folder and last extension, plus the suffix:
  // my.shop.db becomes my.shop and then my.shop_compacted.sqlite. With no source path the third
  // argument is used whole.
  EXPECT_EQ(DbbCopyDefaultName(u"/x/shop.sqlite", u"_clone.sqlite", u"clone.sqlite"), u"shop_clone.sqlite");
  EXPECT_EQ(DbbCopyDefaultName(u"/x/my.shop.db", u"_compacted.sqlite", u"compacted.sqlite"),
            u"my.shop_compacted.sqlite");
  EXPECT_EQ(DbbCopyDefaultName(u"", u"_clone.sqlite", u"clone.sqlite"), u"clone.sqlite");
}

}  // namespace
