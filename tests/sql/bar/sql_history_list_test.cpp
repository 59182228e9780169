// The SQL bar's history (most recent first, distinct, at most 100), its recall by Up and Down,
// and the saved queries (names unique without regard to case).
#include <gtest/gtest.h>

#include <string>

#include "core/text/text_utf.h"
#include "sql/bar/sql_history.h"
#include "sql/bar/sql_history_list.h"
#include "sql/bar/sql_history_merge.h"

namespace {

class SqlHistoryList : public testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    G_SqlHistory.clear();
    G_SqlSavedQueries.clear();
    RebuildSqlHistoryArray();
  }
  static std::string Step(bool older) {
    std::u16string text = u"unchanged";
    if (!StepSqlHistoryRecall(older, &text)) return "<none>";
    return Utf16ToUtf8(text);
  }
};

TEST_F(SqlHistoryList, KeepsDistinctTrimmedQueriesNewestFirst) {
  AddSqlHistoryEntry(u"  a = 1 ");
  AddSqlHistoryEntry(u"b = 2");
  AddSqlHistoryEntry(u"   ");
  AddSqlHistoryEntry(u"a = 1");
  AddSqlHistoryEntry(u"A = 1");
  ASSERT_EQ(G_SqlHistory.size(), 3u);
  EXPECT_EQ(G_SqlHistory[0], u"A = 1");
  EXPECT_EQ(G_SqlHistory[1], u"a = 1");
  EXPECT_EQ(G_SqlHistory[2], u"b = 2");
  for (int i = 0; i < 150; ++i) AddSqlHistoryEntry(Utf8ToUtf16("q" + std::to_string(i)));
  ASSERT_EQ(G_SqlHistory.size(), kSqlHistoryLimit);
  EXPECT_EQ(G_SqlHistory.front(), u"q149");
  EXPECT_EQ(G_SqlHistory.back(), u"q50");
  ClearSqlHistory();
  EXPECT_TRUE(G_SqlHistory.empty());
}

TEST_F(SqlHistoryList, UpShowsTheNewestFirstAndDownStepsBackToTheEmptyField) {
  EXPECT_EQ(Step(true), "<none>");  // nothing to recall
  AddSqlHistoryEntry(u"old");
  AddSqlHistoryEntry(u"mid");
  AddSqlHistoryEntry(u"new");
  RebuildSqlHistoryArray();
  EXPECT_EQ(SqlHistoryRecallPosition(), -1);
  EXPECT_EQ(Step(false), "<none>");  // Down with nothing shown keeps the field
  EXPECT_EQ(Step(true), "new");
  EXPECT_EQ(Step(true), "mid");
  EXPECT_EQ(Step(true), "old");
  EXPECT_EQ(Step(true), "old");  // the oldest stays
  EXPECT_EQ(Step(false), "mid");
  EXPECT_EQ(Step(false), "new");
  EXPECT_EQ(Step(false), "");  // past the newest: the empty field
  EXPECT_EQ(SqlHistoryRecallPosition(), -1);
  EXPECT_EQ(Step(true), "new");
}

TEST_F(SqlHistoryList, SavedQueriesReplaceByNameWithoutRegardToCase) {
  SaveSqlQuery(u" Big ", u" SELECT 1 ");
  SaveSqlQuery(u"other", u"SELECT 2");
  SaveSqlQuery(u"BIG", u"SELECT 3");
  SaveSqlQuery(u"", u"SELECT 4");
  SaveSqlQuery(u"empty", u"  ");
  ASSERT_EQ(G_SqlSavedQueries.size(), 2u);
  EXPECT_EQ(G_SqlSavedQueries[0].name, u"BIG");
  EXPECT_EQ(G_SqlSavedQueries[0].query, u"SELECT 3");
  EXPECT_EQ(G_SqlSavedQueries[1].name, u"other");

  // Deleting ignores letter case and blanks; a blank or unknown name changes nothing.
  DeleteSavedSqlQuery(u"   ");
  DeleteSavedSqlQuery(u"nosuch");
  EXPECT_EQ(G_SqlSavedQueries.size(), 2u);
  DeleteSavedSqlQuery(u" big ");
  ASSERT_EQ(G_SqlSavedQueries.size(), 1u);
  EXPECT_EQ(G_SqlSavedQueries[0].name, u"other");
}

// Two windows over one settings file, each with a full history: the merge keeps the newest
// entries of both by when they ran, newest first, and the oldest go whichever window had them.
TEST(SqlHistoryMerge, KeepsTheNewestEntriesOfBothWindowsByWhenTheyRan) {
  std::vector<SqlHistoryEntry> base;
  for (int i = 0; i < 100; ++i) base.push_back({Utf8ToUtf16("old " + std::to_string(i)), 1000 - i});
  const auto ranFirst = [&](std::vector<SqlHistoryEntry> list, SqlHistoryEntry e) {
    std::erase_if(list, [&](const SqlHistoryEntry& other) { return other.query == e.query; });
    list.insert(list.begin(), e);
    list.resize(100);
    return list;
  };
  const std::vector<SqlHistoryEntry> ours = ranFirst(base, {u"mine", 5000});
  std::vector<SqlHistoryEntry> theirs = ranFirst(base, {u"theirs", 6000});
  std::vector<SqlHistoryEntry> merged = MergeSqlHistory(base, ours, theirs);
  ASSERT_EQ(merged.size(), 100u);
  EXPECT_EQ(merged[0].query, u"theirs");
  EXPECT_EQ(merged[1].query, u"mine");
  EXPECT_EQ(merged[2].query, u"old 0");
  EXPECT_EQ(merged[99].query, u"old 97");
  // The same merge the other way round gives the same list.
  EXPECT_EQ(MergeSqlHistory(base, theirs, ours)[0].query, u"theirs");
  // An old query the other window ran again is as new as that run.
  theirs = ranFirst(base, {u"old 50", 7000});
  merged = MergeSqlHistory(base, ours, theirs);
  EXPECT_EQ(merged[0].query, u"old 50");
  EXPECT_EQ(merged[0].ranAt, 7000);
  EXPECT_EQ(merged[1].query, u"mine");
  // Lists of a file without times keep their order, this window's entries first.
  const std::vector<SqlHistoryEntry> untimed = {{u"a", 0}, {u"b", 0}};
  merged = MergeSqlHistory({}, untimed, {{u"c", 0}, {u"a", 0}});
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0].query + merged[1].query + merged[2].query, u"abc");
}

TEST_F(SqlHistoryList, AnEntryRunsNoEarlierThanTheOneItGoesAhead) {
  SetSqlHistoryEntries({{u"from another window", int64_t(1) << 50}});  // a clock far ahead
  AddSqlHistoryEntry(u"mine");
  const std::vector<SqlHistoryEntry> entries = SqlHistoryEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].query, u"mine");
  EXPECT_GE(entries[0].ranAt, entries[1].ranAt);
  ClearSqlHistory();
  EXPECT_TRUE(SqlHistoryEntries().empty());
}

}  // namespace
