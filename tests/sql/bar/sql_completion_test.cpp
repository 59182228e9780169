// The SQL bar popup's candidates and list: table slots, qualified and shared columns, the
// keywords, history and saved items, the fuzzy ranking, scrolling and what accepting inserts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/text_utf.h"
#include "sql/bar/sql_history.h"
#include "sql/bar/sql_completion_items.h"
#include "sql/bar/sql_completion_list.h"
#include "tests/tabular/grid/grid_fixture.h"

namespace {

class SqlCompletion : public GridTest::GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    G_SqlHistory.clear();
    G_SqlSavedQueries.clear();
    G_SqlCompletion = SqlCompletionList{};
  }
  void TearDown() override {
    G_SqlHistory.clear();
    G_SqlSavedQueries.clear();
    G_SqlCompletion = SqlCompletionList{};
    GridFixture::TearDown();
  }
  // "label/kind" of every candidate, space-separated.
  std::string Offer(EditorSession* active, const std::u16string& text, int64_t caret = -1) {
    SqlAutocomplete(active, text, caret < 0 ? int64_t(text.size()) : caret, items_, word_);
    std::string out;
    for (const SqlCompletionItem& i : items_) {
      if (i.kind == u"Keyword") continue;  // the 25 keywords are checked once, apart
      out += (out.empty() ? "" : " ") + Utf16ToUtf8(i.label) + "/" + Utf16ToUtf8(i.kind.substr(0, 1));
    }
    return out;
  }
  size_t Keywords() const {
    size_t n = 0;
    for (const SqlCompletionItem& i : items_) n += i.kind == u"Keyword";
    return n;
  }
  std::vector<SqlCompletionItem> items_;
  SqlCompletionWord word_;
};

TEST_F(SqlCompletion, OffersTablesColumnsOrKeywordsByWhereTheCaretIs) {
  EditorSession* sales = Table(u"dep,amount,id\nA,1,1\n");
  sales->path = "/data/sales.csv";
  EditorSession* people = Table(u"id,name\n1,x\n");
  EditorSession* empty = Table(u"");
  (void)empty;

  // A table slot: the tab numbers, file names and "current", nothing else.
  EXPECT_EQ(Offer(people, u"SELECT * FROM "), "tab1/T sales.csv/T tab2/T tab3/T current/T");
  EXPECT_EQ(Keywords(), 0u);
  EXPECT_EQ(Offer(people, u"SELECT * FROM sal"), "tab1/T sales.csv/T tab2/T tab3/T current/T");
  EXPECT_EQ(Utf16ToUtf8(word_.text), "sal");
  EXPECT_EQ(Offer(people, u"SELECT * FROM a JOIN "), "tab1/T sales.csv/T tab2/T tab3/T current/T");

  // After WHERE: the columns of the named tab, then the 25 keywords.
  EXPECT_EQ(Offer(people, u"SELECT * FROM tab1 WHERE "), "dep/C amount/C id/C");
  EXPECT_EQ(Keywords(), 25u);
  EXPECT_EQ(items_.back().label, u"DESC");
  // No FROM: the active tab's columns.
  EXPECT_EQ(Offer(people, u"SELECT na"), "id/C name/C");
  EXPECT_EQ(word_.start, 7);
  EXPECT_EQ(word_.length, 2);
  // A shared name is offered as alias.name for each table; the others plain.
  EXPECT_EQ(Offer(people, u"SELECT  FROM tab1 s JOIN tab2 p ON s.id = p.id", 7),
            "dep/C amount/C s.id/C p.id/C name/C");
  // "alias." offers the columns of the tab it names and replaces only the part after the dot.
  EXPECT_EQ(Offer(people, u"SELECT s.am FROM tab1 s", 11), "dep/C amount/C id/C");
  EXPECT_EQ(Keywords(), 0u);
  EXPECT_EQ(word_.start, 9);
  EXPECT_EQ(word_.length, 2);
  EXPECT_EQ(Offer(people, u"SELECT sales.csv.d FROM x", 18), "dep/C amount/C id/C");
  EXPECT_EQ(Offer(people, u"SELECT nosuch.d"), "");
  // The caret in the middle: the word ends at the caret.
  Offer(people, u"SELECT dep, amount FROM sales", 10);
  EXPECT_EQ(Utf16ToUtf8(word_.text), "dep");
  EXPECT_EQ(word_.start, 7);
  EXPECT_EQ(word_.length, 3);
}

TEST_F(SqlCompletion, HistoryAndSavedItems) {
  G_SqlHistory = {u"SELECT 2", u"   ", u" SELECT 1 "};
  G_SqlSavedQueries = {{u"big", u"SELECT * WHERE a > 9"}, {u"", u"SELECT 3"}};
  BuildSqlHistoryItems(items_);
  ASSERT_EQ(items_.size(), 2u);
  EXPECT_EQ(items_[1].insertText, u" SELECT 1 ");  // as stored
  EXPECT_EQ(items_[0].kind, u"History");
  BuildSavedQueryItems(items_);
  ASSERT_EQ(items_.size(), 1u);
  EXPECT_EQ(items_[0].label, u"big: SELECT * WHERE a > 9");
  EXPECT_EQ(items_[0].insertText, u"SELECT * WHERE a > 9");
  EXPECT_EQ(items_[0].kind, u"Saved");
}

TEST_F(SqlCompletion, RanksByScoreKeepingOrderAmongEqualsAndCapsAtFifty) {
  SqlCompletionList list;
  for (const char16_t* label : {u"zeta", u"amount", u"name", u"alpha", u"ax"})
    list.candidates.push_back({label, label, u"Column"});
  SqlAutocompleteUpdate(list, u"");
  ASSERT_EQ(list.shown.size(), 5u);  // an empty filter keeps every item in builder order
  EXPECT_EQ(list.shown[0].label, u"zeta");
  EXPECT_EQ(list.selected, 0);
  SqlAutocompleteUpdate(list, u"a");
  std::vector<std::u16string> order;
  for (const auto& i : list.shown) order.push_back(i.label);
  // "amount", "alpha" and "ax" score alike as prefixes and keep their order; "name" and "zeta" follow.
  EXPECT_EQ(order, (std::vector<std::u16string>{u"amount", u"alpha", u"ax", u"zeta", u"name"}));
  SqlAutocompleteUpdate(list, u"qq");
  EXPECT_TRUE(list.shown.empty());
  EXPECT_EQ(list.selected, -1);

  list.candidates.assign(120, SqlCompletionItem{u"c", u"c", u"Column"});
  SqlAutocompleteUpdate(list, u"c");
  EXPECT_EQ(list.shown.size(), 50u);
}

TEST_F(SqlCompletion, PanelHeightScrollingAndHitTesting) {
  SqlCompletionList list;
  list.candidates = {{u"one", u"one", u""}};
  SqlAutocompleteUpdate(list, u"");
  EXPECT_EQ(SqlCompletionPanelHeight(list), 26);
  list.candidates.assign(20, SqlCompletionItem{u"x", u"x", u""});
  SqlAutocompleteUpdate(list, u"");
  EXPECT_EQ(SqlCompletionPanelHeight(list), 194);
  const int rows = 194 / 24;
  EXPECT_EQ(SqlCompletionMaxTop(list, rows), 12);
  for (int i = 0; i < 10; ++i) MoveSqlCompletionSelection(list, 1, rows);
  EXPECT_EQ(list.selected, 10);
  EXPECT_EQ(list.top, 3);  // the selection stays in view
  MoveSqlCompletionSelection(list, 100, rows);
  EXPECT_EQ(list.selected, 19);
  EXPECT_EQ(list.top, 12);
  for (int i = 0; i < 25; ++i) MoveSqlCompletionSelection(list, -1, rows);
  EXPECT_EQ(list.selected, 0);
  EXPECT_EQ(list.top, 0);
  EXPECT_EQ(SqlCompletionItemAtY(list, 0, 194), 0);
  EXPECT_EQ(SqlCompletionItemAtY(list, 50, 194), 2);
  EXPECT_EQ(SqlCompletionItemAtY(list, -1, 194), -1);
  EXPECT_EQ(SqlCompletionItemAtY(list, 194, 194), -1);
  list.candidates.resize(2);
  SqlAutocompleteUpdate(list, u"");
  EXPECT_EQ(SqlCompletionItemAtY(list, 60, 194), -1);  // below the last item
  list.selected = 7;
  list.hover = 5;
  list.top = 4;
  ClampSqlCompletionState(list, rows);
  EXPECT_EQ(list.selected, 1);
  EXPECT_EQ(list.hover, -1);
  EXPECT_EQ(list.top, 0);
}

TEST_F(SqlCompletion, AcceptingReplacesTheWordOrTheWholeQuery) {
  SqlCompletionList list;
  list.mode = kSqlPopupComplete;
  list.candidates = {{u"department", u"department", u"Column"}};
  SqlAutocompleteUpdate(list, u"");
  list.word = {u"dep", 7, 3};
  std::u16string out;
  int64_t caret = 0;
  ASSERT_TRUE(ApplySqlCompletion(list, u"SELECT dep, amount FROM sales", &out, &caret));
  EXPECT_EQ(out, u"SELECT department, amount FROM sales");
  EXPECT_EQ(caret, 17);
  list.word = {u"", 29, 0};  // at the end of the query
  ASSERT_TRUE(ApplySqlCompletion(list, u"SELECT dep, amount FROM sales", &out, &caret));
  EXPECT_EQ(out, u"SELECT dep, amount FROM salesdepartment");
  list.mode = kSqlPopupHistory;
  ASSERT_TRUE(ApplySqlCompletion(list, u"SELECT dep", &out, &caret));
  EXPECT_EQ(out, u"department");
  EXPECT_EQ(caret, 10);
  list.selected = -1;
  EXPECT_FALSE(ApplySqlCompletion(list, u"x", &out, &caret));
}

}  // namespace
