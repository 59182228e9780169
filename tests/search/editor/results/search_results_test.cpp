// The results panel's model: claiming sets, grouping, previews, the filter projection, collapsing
// and the cell texts.
#include "search/editor/results/search_results.h"

#include <gtest/gtest.h>

#include "search/editor/results/search_panel.h"
#include "tests/search/editor/search_fixture.h"

namespace {

using SearchTest::SearchFixture;

int64_t g_now = 0;
int64_t Clock() { return g_now; }

class ResultsModel : public SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    G_SearchPanelClock = Clock;
    g_now = 100;
  }
  void TearDown() override {
    G_SearchPanelClock = SearchPanelElapsedMs;
    SearchFixture::TearDown();
  }
  static void Add(int set, const std::u16string& path, const std::u16string& preview, const std::u16string& entry = u"",
                  int64_t line = 0) {
    SearchPanel_AddMatch(set, path, u"", entry, 0, 0, 1, line, 0, preview, kGroupFile, nullptr, -1);
  }
};

TEST_F(ResultsModel, SetTitlesClaimsAndReuse) {
  EXPECT_EQ(SearchPanel_GetSetTitle(3), u"Search 4");  // never used
  EXPECT_EQ(SearchPanel_BeginResultSet(u""), 0);
  EXPECT_EQ(SearchPanel_GetSetTitle(0), u"Results 1");
  // A match aimed at a free set claims it in place: titled, not made active.
  Add(5, u"/a", u"x");
  EXPECT_EQ(SearchPanel_GetSetTitle(5), u"Search 2");
  EXPECT_EQ(SearchPanel_GetActiveSet(), 0);
  // Fill every set; set 5 and then the others get created stamps.
  for (int k = 0; k < 6; ++k) {
    ++g_now;
    SearchPanel_BeginResultSet(u"T");
  }
  // All eight in use now: the earliest claimed (set 0 at time 100, equal to set 5) is reused,
  // the lower index winning the tie.
  EXPECT_EQ(SearchPanel_BeginResultSet(u"again"), 0);
  EXPECT_EQ(SearchPanel_GetSetTitle(0), u"again");
  EXPECT_EQ(SearchPanel_BeginResultSet(u"next"), 5);
  EXPECT_EQ(SearchPanel_GetMatchCount(5), 0);  // cleared on the claim
  SearchPanel_ClearAll();
  EXPECT_EQ(SearchPanel_GetSetTitle(5), u"Search 6");
  EXPECT_EQ(SearchPanel_GetActiveSet(), 0);
}

TEST_F(ResultsModel, PreviewsAndGroups) {
  const std::u16string line220(220, u'a'), line221(221, u'b');
  AddSearchResult(u"/f.txt", 0, 0, 1, 0, 0, line220, 0, u"", u"");
  AddSearchResult(u"/f.txt", 0, 5, 1, 1, 0, line221, 0, u"", u"");
  AddSearchResult(u"/f.txt", 0, 9, 1, 2, 0, u"", 0, u"", u"");
  AddSearchResult(u"/z.zip", 0, 0, 1, 0, 0, u"one", 0, u"/z.zip -> a.txt", u"a.txt");
  AddSearchResult(u"/z.zip", 0, 0, 1, 0, 0, u"two", 0, u"/z.zip -> b.txt", u"b.txt");
  ASSERT_EQ(G_SearchResults.size(), 5u);
  EXPECT_EQ(G_SearchResults[0].preview, line220);
  EXPECT_EQ(G_SearchResults[1].preview, std::u16string(217, u'b') + u"...");
  EXPECT_EQ(G_SearchResults[2].preview, u"(empty)");
  EXPECT_EQ(SearchPanel_GetFileCount(-1), 3);  // two entries of one zip: two groups
  EXPECT_EQ(SearchPanel_GetMatchCount(-1), 5);
  SearchPanel_RebuildRows(-1, u"");
  EXPECT_EQ(SearchPanel_GetRowCount(-1), 8);
  EXPECT_EQ(SearchPanel_FormatRowText(-1, 0, 0), u"[-] /f.txt (3 matches)");
  EXPECT_EQ(SearchPanel_FormatRowText(-1, 2, 0), u"    f.txt");
  EXPECT_EQ(SearchPanel_FormatRowText(-1, 2, 1), u"2");
  EXPECT_EQ(SearchPanel_FormatRowText(-1, 3, 3), u"(empty)");
  EXPECT_EQ(SearchPanel_FormatRowText(-1, 5, 0), u"    z.zip -> a.txt");  // the text after the last slash
  EXPECT_EQ(SearchPanel_FormatRowText(-1, 0, 1), u"");
  EXPECT_EQ(SearchPanel_FormatRowText(-1, 99, 0), u"");
  SearchMatchInfo info;
  EXPECT_EQ(SearchPanel_GetMatch(-1, 2, 0, &info), 1);
  EXPECT_EQ(info.entryKey, u"b.txt");
  EXPECT_EQ(info.preview, u"two");
  EXPECT_EQ(SearchPanel_GetMatch(-1, 2, 7, &info), 1);  // a valid group, a match out of range
  EXPECT_EQ(info.preview, u"");
  EXPECT_EQ(info.path, u"/z.zip");
  EXPECT_EQ(SearchPanel_GetMatch(-1, 3, 0, &info), 0);
}

TEST_F(ResultsModel, FilterCollapseAndToggle) {
  Add(-1, u"/logs/alpha.log", u"first ERROR here");
  Add(-1, u"/logs/alpha.log", u"nothing");
  Add(-1, u"/logs/beta.log", u"plain");
  Add(-1, u"/logs/beta.log", u"other");
  Add(-1, u"/logs/gamma.log", u"zzz");
  struct Case {
    std::u16string filter;
    std::vector<std::u16string> rows;  // column 0 of each row
  };
  const std::vector<Case> cases = {
      {u"error", {u"[-] /logs/alpha.log (2 matches)", u"    alpha.log"}},   // one preview: its file row and match
      {u"BETA", {u"[-] /logs/beta.log (2 matches)", u"    beta.log", u"    beta.log"}},  // the name: all
      {u"nowhere", {}},
  };
  for (const Case& c : cases) {
    SearchPanel_RebuildRows(-1, c.filter);
    std::vector<std::u16string> rows;
    for (int64_t r = 0; r < SearchPanel_GetRowCount(-1); ++r) rows.push_back(SearchPanel_FormatRowText(-1, r, 0));
    EXPECT_EQ(rows, c.rows) << std::string(c.filter.begin(), c.filter.end());
  }
  EXPECT_EQ(SearchPanel_GetMatchCount(-1), 5);  // the header still counts every match
  SearchPanel_RebuildRows(-1, u"");
  EXPECT_EQ(SearchPanel_GetRowCount(-1), 8);
  SearchPanel_ToggleGroup(-1, 0);
  EXPECT_EQ(SearchPanel_GetRowCount(-1), 6);
  EXPECT_EQ(SearchPanel_FormatRowText(-1, 0, 0), u"[+] /logs/alpha.log (2 matches)");
  // A collapsed group shows its file row only, even when the filter matches inside it.
  SearchPanel_RebuildRows(-1, u"error");
  EXPECT_EQ(SearchPanel_GetRowCount(-1), 1);
  SearchPanel_CollapseAll(-1);
  SearchPanel_RebuildRows(-1, u"");
  EXPECT_EQ(SearchPanel_GetRowCount(-1), 3);
  SearchPanel_ExpandAll(-1);
  EXPECT_EQ(SearchPanel_GetRowCount(-1), 8);
  int64_t kind = -1, group = -1, match = -2;
  EXPECT_EQ(SearchPanel_GetRowInfo(-1, 4, &kind, &group, &match), 1);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(group, 1);
  EXPECT_EQ(match, 0);
  EXPECT_EQ(SearchPanel_GetRowInfo(-1, 8, &kind, nullptr, nullptr), 0);
}

TEST_F(ResultsModel, PanelKeysAndHooks) {
  Add(-1, u"/a", u"one");
  Add(-1, u"/a", u"two");
  RefreshSearchResultsList();
  std::vector<int64_t> opened;
  // Space on a file row toggles it; on a match row it is passed on. Enter is always consumed.
  EXPECT_EQ(SearchPanel_HandleListKey(kPanelKeySpace, 0), 1);
  EXPECT_EQ(SearchPanel_GetRowCount(-1), 1);
  EXPECT_EQ(SearchPanel_HandleListKey(kPanelKeySpace, 0), 1);
  EXPECT_EQ(SearchPanel_HandleListKey(kPanelKeySpace, 1), 0);
  EXPECT_EQ(SearchPanel_HandleListKey(kPanelKeyEnter, -1), 1);
  int header = -1;
  EXPECT_EQ(Document_Core::G_SearchResultHooks.getRowInfo(0, &header), 1);
  EXPECT_EQ(header, 1);
  Document_Core::SearchResultMatch m;
  ASSERT_EQ(Document_Core::G_SearchResultHooks.getMatch(2, &m), 1);
  EXPECT_EQ(m.path, "/a");
  EXPECT_EQ(G_ProgressStatusSlots.searchResultsCount(), 0);  // the flat list holds only AddSearchResult's
  // The header and chooser through the panel's controls.
  std::u16string headerText;
  std::vector<std::u16string> titles;
  G_SearchPanelUi.setHeaderText = [&](const std::u16string& t) { headerText = t; };
  G_SearchPanelUi.fillChooser = [&](const std::vector<std::u16string>& t, int) { titles = t; };
  RefreshSearchResultsList();
  EXPECT_EQ(headerText, u"2 matches in 1 file");
  ASSERT_EQ(titles.size(), 8u);
  EXPECT_EQ(titles[0], u"Search 1");
  EXPECT_EQ(titles[7], u"Search 8");
  // Clear empties the flat list and the active set and hides a shown panel.
  panelVisible_ = 1;
  SearchPanel_HandleControl(Gadget_ResultsClear, -1);
  EXPECT_EQ(SearchPanel_GetMatchCount(-1), 0);
  EXPECT_EQ(panelVisible_, 0);
  EXPECT_EQ(headerText, u"0 matches in 0 files");
}

}  // namespace

namespace {

using ResultLines = SearchTest::SearchFixture;

TEST_F(ResultLines, TheOverviewGetsTheLinesOfTheSessionsResults) {
  EditorSession* s = Tab(u"a\nb\nc");
  s->path = "/logs/app.log";
  AddSearchResult(u"/logs/app.log", 0, 0, 1, 2, 0, u"c", 0, u"", u"");
  AddSearchResult(u"/logs/other.log", 0, 0, 1, 1, 0, u"x", 0, u"", u"");
  AddSearchResult(u"/logs/app.log", 0, 0, 1, 5, 0, u"in an entry", 0, u"", u"inner.txt");
  ASSERT_TRUE(G_ViewSearchSlots.findInFilesLines);
  EXPECT_EQ(G_ViewSearchSlots.findInFilesLines(s), std::vector<int64_t>({2}));
  EXPECT_TRUE(G_ViewSearchSlots.findInFilesLines(nullptr).empty());
}

}  // namespace
