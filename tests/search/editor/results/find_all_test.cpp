// Find All over the tabs: the order of the tabs and of the matches in each, the messages, the
// background find's wrap, and a tab of a mapped large file searched in its bytes.
#include "search/editor/results/find_all.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>
#include <tuple>

#include "core/buffer/buffer_io.h"
#include "core/buffer/mapped/mapped_find.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/large/large_file_session.h"
#include "core/text/text_utf.h"
#include "search/editor/find/find_commands.h"
#include "search/editor/results/async_find.h"
#include "search/editor/results/mapped/mapped_tab_results.h"
#include "search/editor/results/search_panel.h"
#include "search/editor/results/search_results.h"
#include "tests/search/editor/search_fixture.h"
#include "tests/support/test_env.h"
#include "view/carets/caret_position.h"
#include "view/state/caret_state.h"

namespace {

using SearchTest::SearchFixture;

class FindAllTabs : public SearchFixture {
 protected:
  // (tab index, position) of every result in order.
  static std::vector<std::pair<int64_t, int64_t>> Results() {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const SearchResultEntry& e : G_SearchResults) out.emplace_back(e.tabIndex, e.position);
    return out;
  }
  // (tab, position, length, line, column, preview) of every result in order, as the panel's
  // groups hold them (a tab match keeps its preview there only); each agrees with its entry.
  using Shown = std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t, std::u16string>;
  static std::vector<Shown> PanelResults() {
    std::vector<Shown> out;
    for (const SearchFileGroup& g : SearchPanel_Set(-1).groups)
      for (const SearchMatch& m : g.matches) {
        const size_t k = out.size();
        if (k < G_SearchResults.size()) {
          const SearchResultEntry& e = G_SearchResults[k];
          EXPECT_EQ(std::make_tuple(e.tabIndex, e.position, e.length, e.line, e.column),
                    std::make_tuple(g.tabIndex, m.position, m.length, m.line, m.column)) << k;
          EXPECT_TRUE(e.preview.empty()) << k;
        }
        out.emplace_back(g.tabIndex, m.position, m.length, m.line, m.column, m.preview);
      }
    EXPECT_EQ(out.size(), G_SearchResults.size());
    return out;
  }
  void ThreeTabs() {
    a_ = Tab(u"x.x");       // matches at 0, 2
    b_ = Tab(u"x-x-x");     // 0, 2, 4
    c_ = Tab(u"..x");       // 2
    Activate(b_);
    Find(b_, u"x");
    CaretOf(b_).caretLine = 0;
    CaretOf(b_).caretColumn = 3;  // between the second and the third match of tab 2
    G_FindScope = kFindInAllTabs;
  }
  // A tab of a mapped large file of `lines` lines, "needle" on every 5th (at column 8 of
  // "line NNNNN needle"), its line index finished.
  EditorSession* MappedNeedles(int lines) {
    const std::string path = QuorvexTest::TestDir() + "/needles.log";
    {
      std::ofstream out(path, std::ios::binary);
      char line[32];
      for (int k = 0; k < lines; ++k) {
        std::snprintf(line, sizeof line, "line %05d %s\n", k, k % 5 == 0 ? "needle" : "hay");
        out << line;
      }
    }
    EditorSession* big = CreateEditorSession(&tab_);
    if (OpenLargeFileInSession(big, path, 0) != 1) return nullptr;
    for (int k = 0; k < 5000 && !LargeFile_Buffer::IsIndexComplete(big->largeIndex); ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return big;
  }
  // A mapped tab of `lines` lines (every fifth holds "needle", tab 1) beside a small active tab
  // that finds "needle" in all tabs; the small tab, or null when the mapped one did not open.
  EditorSession* NeedlesBesideASmallTab(int lines) {
    if (!MappedNeedles(lines)) return nullptr;
    EditorSession* small = Tab(u"x");
    Activate(small);
    Find(small, u"needle");
    G_FindScope = kFindInAllTabs;
    return small;
  }
  // Steps until Find All ends, the scan's thread given time to work.
  static void PumpWithWorker(EditorSession* active) {
    for (int k = 0; k < 20000 && IsBackgroundOpRunning(); ++k) {
      RunBackgroundOpStep(active);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // The lines of the results of tab `tab`, in order.
  static std::vector<int64_t> LinesOfTab(int64_t tab) {
    std::vector<int64_t> out;
    for (const SearchResultEntry& e : G_SearchResults)
      if (e.tabIndex == tab) out.push_back(e.line);
    return out;
  }
  EditorSession *a_ = nullptr, *b_ = nullptr, *c_ = nullptr;
};

TEST_F(FindAllTabs, ForwardsFromMidSecondTab) {
  ThreeTabs();
  ASSERT_EQ(FindAllMatches(b_, 1), 1);
  EXPECT_EQ(panelVisible_, 1);
  Pump();
  const std::vector<std::pair<int64_t, int64_t>> want = {{1, 4}, {1, 0}, {1, 2}, {2, 2}, {0, 0}, {0, 2}};
  EXPECT_EQ(Results(), want);
  EXPECT_EQ(panelVisible_, 1);
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
  EXPECT_EQ(SearchPanel_GetFileCount(-1), 3);
  EXPECT_EQ(SearchPanel_GetRowCount(-1), 9);  // refreshed at the end of the slices
  EXPECT_EQ(G_SearchResults[0].displayName, u"Untitled");
}

TEST_F(FindAllTabs, BackwardsReversesTheTabsAndStartsAtTheirEnds) {
  ThreeTabs();
  ASSERT_EQ(FindAllMatches(b_, -1), 1);
  Pump();
  const std::vector<std::pair<int64_t, int64_t>> want = {{1, 2}, {1, 0}, {1, 4}, {0, 2}, {0, 0}, {2, 2}};
  EXPECT_EQ(Results(), want);
}

TEST_F(FindAllTabs, RefusalsAndMessages) {
  ThreeTabs();
  G_FindScope = kFindInDocument;
  EXPECT_EQ(FindAllMatches(b_, 1), 0);  // not the All Tabs scope
  G_FindScope = kFindInAllTabs;
  Find(b_, u"(", 0, 0, 1);
  EXPECT_EQ(FindAllMatches(b_, 1), 0);
  EXPECT_EQ(G_StatusMessage, u"Find: invalid regex.");
  Find(b_, u"");
  EXPECT_EQ(FindAllMatches(b_, 1), 0);
  Find(b_, u"nowhere");
  panelVisible_ = 1;
  ASSERT_EQ(FindAllMatches(b_, 1), 1);
  Pump();
  EXPECT_EQ(G_StatusMessage, u"Find: no matches.");
  EXPECT_EQ(panelVisible_, 0);
  // Whole word and a regular expression through the same road.
  Document_Core::InsertText(c_->text, 0, u"id = 5 identity ");
  Find(b_, u"id", 0, 1, 0);
  ASSERT_EQ(FindAllMatches(b_, 1), 1);
  Pump();
  ASSERT_EQ(G_SearchResults.size(), 1u);
  EXPECT_EQ(G_SearchResults[0].tabIndex, 2);
  EXPECT_EQ(G_SearchResults[0].position, 0);
}

TEST_F(FindAllTabs, SlicesStopAt128MatchesAndEscCancels) {
  std::u16string text;
  for (int k = 0; k < 1000; ++k) text += u"ab\n";
  EditorSession* s = Tab(text);
  Activate(s);
  Find(s, u"ab");
  G_FindScope = kFindInAllTabs;
  ASSERT_EQ(FindAllMatches(s, 1), 1);
  RunBackgroundOpStep(s);
  EXPECT_EQ(G_SearchResults.size(), size_t(kFindAllSliceMatches));
  EXPECT_EQ(SearchPanel_GetRowCount(-1), 1 + kFindAllSliceMatches);
  EXPECT_NE(G_StatusMessage.find(u"Searching all tabs: ab "), std::u16string::npos);
  EXPECT_NE(G_StatusMessage.find(u"%  matches:128  (Esc: cancel)"), std::u16string::npos);
  CancelFindAll();
  RunBackgroundOpStep(s);
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
  EXPECT_EQ(G_SearchResults.size(), size_t(kFindAllSliceMatches));  // kept, without a message
  EXPECT_EQ(G_StatusMessage, u"");
}

TEST_F(FindAllTabs, BackgroundFindWrapsOnce) {
  // Line 10 holds a match at its start and one after the start column.
  std::u16string text;
  for (int k = 0; k < 10; ++k) text += u"....\n";
  text += u"ab..ab\n....";
  EditorSession* s = Tab(text);
  Activate(s);
  Find(s, u"ab");
  const int64_t lineStart = 50;
  // From the middle of line 10 (column 3): the match at column 4 comes first.
  ASSERT_EQ(BeginAsyncFind(s, lineStart + 3, 1), 1);
  Pump();
  EXPECT_EQ(GetSelectionStart(s), lineStart + 4);
  // From column 4 + 1: the rest of the text has none, the wrapped pass finds column 0.
  ASSERT_EQ(BeginAsyncFind(s, lineStart + 5, 1), 1);
  Pump();
  EXPECT_EQ(GetSelectionStart(s), lineStart);
  // Nothing anywhere: a message box, after slices of at most 200 lines.
  Find(s, u"zz");
  ASSERT_EQ(BeginAsyncFind(s, 0, 1), 1);
  RunBackgroundOpStep(s);
  EXPECT_EQ(IsBackgroundOpRunning(), 0);  // 12 lines: one slice
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], u"Find: Text not found.");
  Find(s, u"a\nb");
  EXPECT_EQ(BeginAsyncFind(s, 0, 1), 0);
}

TEST_F(FindAllTabs, AMappedTabIsSearchedInItsBytes) {
  const std::string path = QuorvexTest::TestDir() + "/big.log";
  {
    std::ofstream out(path, std::ios::binary);
    out << "\xef\xbb\xbf";  // a byte-order mark: positions count from the text after it
    for (int k = 0; k < 3000; ++k) out << "line " << k << (k % 1000 == 7 ? " Needle caf\xc3\xa9 needle\n" : " hay\n");
  }
  EditorSession* small = Tab(u"needle");
  EditorSession* big = CreateEditorSession(&tab_);
  ASSERT_EQ(OpenLargeFileInSession(big, path, 0), 1);
  for (int k = 0; k < 5000; ++k) {
    std::lock_guard<std::mutex> lock(*big->largeIndex.mutex);
    if (big->largeIndex.complete) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Activate(small);
  Find(small, u"needle");
  G_FindScope = kFindInAllTabs;
  ASSERT_EQ(FindAllMatches(small, 1), 1);
  for (int k = 0; k < 20000 && IsBackgroundOpRunning(); ++k) {
    RunBackgroundOpStep(small);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(IsBackgroundOpRunning(), 0);
  ASSERT_EQ(G_SearchResults.size(), 7u);
  const SearchResultEntry& first = G_SearchResults[1];
  EXPECT_EQ(first.tabIndex, 1);
  EXPECT_EQ(first.line, 7);
  EXPECT_EQ(first.column, 7);
  EXPECT_EQ(std::get<5>(PanelResults()[1]), u"line 7 Needle caf\u00e9 needle");
  EXPECT_EQ(first.position, LineColToSessionPos(big, 7, 0) + 7);
  EXPECT_EQ(G_SearchResults[2].column, 19);  // the column counts characters, not bytes
  EXPECT_EQ(G_SearchResults[2].length, 6);
  EXPECT_EQ(G_SearchResults[6].line, 2007);
}

// One budget of matching steps for the whole run: 16,000 units of "aaa…ab" lines, each start of
// each line under the match limit, stop Find All with the limit's error, in an editable tab (one
// search per match, every step charged to the run) and in a mapped one (its scan charged to the
// run); the match found before it stays listed.
TEST_F(FindAllTabs, ARunawayOverManyShortLinesStopsTheRunWithTheLimitError) {
  std::string runaway;
  while (runaway.size() < 16000) runaway.append(19, 'a').append("b\n");
  for (bool mapped : {false, true}) {
    EditorSession* small = Tab(u"needle");
    EditorSession* heavy = nullptr;
    if (mapped) {
      const std::string path = QuorvexTest::TestDir() + "/runaway.log";
      std::ofstream(path, std::ios::binary) << runaway;
      heavy = CreateEditorSession(&tab_);
      ASSERT_EQ(OpenLargeFileInSession(heavy, path, 0), 1);
      for (int k = 0; k < 5000; ++k) {
        std::lock_guard<std::mutex> lock(*heavy->largeIndex.mutex);
        if (heavy->largeIndex.complete) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    } else {
      heavy = Tab(Utf8ToUtf16(runaway));
    }
    Activate(small);
    Find(small, u"(a+)+$|needle", 1, 0, 1);
    G_FindScope = kFindInAllTabs;
    ClearResultsForNewOperation();
    ASSERT_EQ(FindAllMatches(small, 1), 1);
    for (int k = 0; k < 20000 && IsBackgroundOpRunning(); ++k) {
      RunBackgroundOpStep(small);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(IsBackgroundOpRunning(), 0);
    EXPECT_EQ(G_StatusMessage, u"Find All: search stopped: PCRE2 match error -47: match limit exceeded")
        << (mapped ? "mapped" : "editable");
    ASSERT_EQ(G_SearchResults.size(), 1u);
    EXPECT_EQ(G_SearchResults[0].session, small);
    DestroyEditorSession(heavy);
    DestroyEditorSession(small);
  }
}

// A read-only tab (a mapped log) with the scope All Tabs: Find Next and Find Previous run Find
// All over every tab, the mapped tab's hits from the caret on (backwards: before it, going back)
// and wrapping round, then the other tab's.
TEST_F(FindAllTabs, AllTabsOnAReadOnlyMappedTabRunsFindAllFromItsCaret) {
  EditorSession* big = MappedNeedles(100);  // needles on lines 0, 5, ..., 95
  ASSERT_NE(big, nullptr);
  ASSERT_EQ(IsSessionReadOnly(big), 1);
  EditorSession* small = Tab(u"needle");
  Activate(big);
  G_FindScope = kFindInAllTabs;
  for (int direction : {1, -1}) {
    Find(big, u"needle");
    Find(small, u"needle");
    CaretOf(big).hasStreamSelection = 0;
    CaretOf(big).caretLine = 52;
    CaretOf(big).caretColumn = 0;
    ASSERT_EQ(direction > 0 ? ExecuteFindNext(big) : ExecuteFindPrevious(big), 1) << direction;
    EXPECT_EQ(IsFindAllActive(), 1);
    PumpWithWorker(big);
    ASSERT_EQ(IsBackgroundOpRunning(), 0);
    ASSERT_EQ(G_SearchResults.size(), 21u);
    std::vector<int64_t> want;
    if (direction > 0) {
      for (int64_t l = 55; l < 100; l += 5) want.push_back(l);
      for (int64_t l = 0; l < 55; l += 5) want.push_back(l);
    } else {
      for (int64_t l = 50; l >= 0; l -= 5) want.push_back(l);
      for (int64_t l = 95; l > 50; l -= 5) want.push_back(l);
    }
    EXPECT_EQ(LinesOfTab(0), want) << direction;
    EXPECT_EQ(G_SearchResults.back().session, small);
    EXPECT_EQ(std::get<5>(PanelResults()[0]), direction > 0 ? u"line 00055 needle" : u"line 00050 needle");
    EXPECT_EQ(G_SearchResults[0].column, 11);
    EXPECT_EQ(G_SearchResults[0].position, LineColToSessionPos(big, want[0], 11));
  }
  // The replace commands keep the fall-back: the effective scope stays Current Document.
  EXPECT_EQ(GetEffectiveFindScope(big), kFindInDocument);
  EXPECT_EQ(GetFindCommandScope(big), kFindInAllTabs);
}

// A mapped tab's results reach the list and the panel in slices: a step stops handing them on
// once its time for that is spent (after one share at least), every slice brings its rows, and
// the whole run lists what one step would.
TEST_F(FindAllTabs, AMappedTabsResultsAreHandedToThePanelInSlices) {
  EditorSession* small = NeedlesBesideASmallTab(100000);  // 20,000 needles
  ASSERT_NE(small, nullptr);
  ASSERT_EQ(FindAllMatches(small, 1), 1);
  PumpWithWorker(small);  // the clock stands still: the scan's results go in at one step
  ASSERT_EQ(G_SearchResults.size(), 20000u);
  std::vector<int64_t> whole = LinesOfTab(1);

  G_SearchStepClock = [] { return SearchTest::g_stepClock += 4; };  // each look costs 4 ms
  ClearResultsForNewOperation();
  ASSERT_EQ(FindAllMatches(small, 1), 1);
  size_t before = 0;
  int delivering = 0;
  for (int k = 0; k < 20000 && IsBackgroundOpRunning(); ++k) {
    RunBackgroundOpStep(small);
    const size_t now = G_SearchResults.size();
    EXPECT_LE(now - before, size_t(kFindAllHandOnMs / 4 + 1) * kMappedTabShare);
    if (IsBackgroundOpRunning()) {
      EXPECT_EQ(SearchPanel_GetRowCount(-1), now == 0 ? 0 : int64_t(now) + 1);
    }
    if (now > before) ++delivering;
    before = now;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(IsBackgroundOpRunning(), 0);
  EXPECT_GE(delivering, 2);
  EXPECT_EQ(LinesOfTab(1), whole);
  EXPECT_EQ(SearchPanel_GetMatchCount(-1), 20000);
  EXPECT_EQ(SearchPanel_GetFileCount(-1), 1);
}

// Find All run again and again over a tab with more results than are freed in place: each run
// lists the same results, the old lists are freed on helper threads, never more than a few at
// once, and all of them in the end.
TEST_F(FindAllTabs, RunAgainAndAgainTheOldListsAreFreedAsideAndNeverPileUp) {
  EditorSession* small = NeedlesBesideASmallTab(600000);  // 120,000 needles
  ASSERT_NE(small, nullptr);
  std::vector<int64_t> first;
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(FindAllMatches(small, 1), 1);
    EXPECT_LE(SearchResultReleasesUnderWay(), kSearchResultReleasesAtOnce);
    PumpWithWorker(small);
    ASSERT_EQ(G_SearchResults.size(), 120000u);
    EXPECT_EQ(SearchPanel_GetRowCount(-1), 120001);
    if (run == 0) first = LinesOfTab(1);
    else EXPECT_EQ(LinesOfTab(1), first);
  }
  ClearResultsForNewOperation();
  for (int k = 0; k < 10000 && SearchResultReleasesUnderWay() > 0; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(SearchResultReleasesUnderWay(), 0);
}

// A release asked for while the most are under way waits for one of them to end.
TEST(ReleaseAside, AReleaseWaitsWhileTheMostAreUnderWay) {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  std::atomic<int> ran{0};
  auto blocked = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return open; });
    ++ran;
  };
  for (int k = 0; k < kSearchResultReleasesAtOnce; ++k) ReleaseAside(blocked);
  EXPECT_EQ(SearchResultReleasesUnderWay(), kSearchResultReleasesAtOnce);
  std::atomic<bool> asked{false};
  std::thread one([&] {
    ReleaseAside([&] { ++ran; });
    asked = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(asked.load()) << "it started while the most were under way";
  {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
  }
  changed.notify_all();
  one.join();
  EXPECT_TRUE(asked.load());
  for (int k = 0; k < 10000 && SearchResultReleasesUnderWay() > 0; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(SearchResultReleasesUnderWay(), 0);
  EXPECT_EQ(ran.load(), kSearchResultReleasesAtOnce + 1);
}

// An editable tab that is still its mapped file's text is scanned in its bytes: every result (its
// order from the caret, position and length in UTF-16 units, line, column, preview) is the one
// the same text in memory gives through the match-by-match road, for each kind of search and
// both directions, past a byte-order mark, CR LF ends, accents and a surrogate pair.
TEST_F(FindAllTabs, AnEditableMappedTabListsWhatItsOwnSearchFinds) {
  std::string bytes;
  for (int k = 0; k < 3000; ++k) {
    bytes += "l" + std::to_string(k) + (k % 3 == 0 ? " caf\xc3\xa9 \xf0\x9f\x98\x80" : " x");
    if (k % 7 == 0) bytes += " Needle needles needle_x";
    bytes += k % 2 ? "\r\n" : "\n";
  }
  const std::string path = QuorvexTest::TestDir() + "/editable.log";
  std::ofstream(path, std::ios::binary) << "\xef\xbb\xbf" << bytes;
  const std::u16string text = Utf8ToUtf16(bytes);
  struct Case {
    const char16_t* find;
    int matchCase, wholeWord, regex;
  };
  const Case cases[] = {{u"needle", 1, 0, 0}, {u"needle", 0, 0, 0}, {u"needle", 0, 1, 0},
                        {u"\U0001F600 N", 1, 0, 0}, {u"n[e]+dles?\\b", 0, 0, 1}, {u"l\\d*6 x", 1, 0, 1}};
  // The results as (tab, position, length, line, column, preview) rows.
  auto rows = [] { return PanelResults(); };
  std::vector<std::vector<std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t, std::u16string>>> want;
  for (bool mapped : {false, true}) {  // the text in memory first: it gives what is wanted
    EditorSession* doc = CreateEditorSession(&tab_);
    if (mapped) {
      ASSERT_EQ(Document_Core::InitFromMappedFile(doc->text, path), 1);
      ASSERT_EQ(Document_Core::IsSingleMappedPiece(doc->text), true);
      doc->path = path;
    } else {
      Document_Core::InsertText(doc->text, 0, text);
    }
    EditorSession* other = Tab(u"needle Needle");
    Activate(doc);
    G_FindScope = kFindInAllTabs;
    size_t run = 0;
    for (const Case& c : cases) {
      for (int direction : {1, -1}) {
        Find(doc, c.find, c.matchCase, c.wholeWord, c.regex);
        CaretOf(doc).hasStreamSelection = 0;
        CaretOf(doc).caretLine = 1500;
        CaretOf(doc).caretColumn = 2;
        ClearResultsForNewOperation();
        ASSERT_EQ(FindAllMatches(doc, direction), 1);
        RunBackgroundOpStep(doc);
        if (mapped) {  // the scan, not slices of 128 matches
          EXPECT_NE(G_SearchResults.size(), size_t(kFindAllSliceMatches)) << run;
        }
        PumpWithWorker(doc);
        ASSERT_EQ(IsBackgroundOpRunning(), 0);
        if (!mapped) want.push_back(rows());
        else EXPECT_EQ(rows(), want[run]) << "case " << run;
        EXPECT_GT(want[run].size(), 1u) << run;
        ++run;
      }
    }
    DestroyEditorSession(other);
    DestroyEditorSession(doc);
  }
}

// Where the scan cannot answer for the document the tab is searched match by match: lone CRs end
// lines of the document that the scan does not count (each "a needle k" is then line k), and an
// edit made while the scan runs leaves it describing an older text (the results are those of the
// edited text in memory).
TEST_F(FindAllTabs, AnEditableTabsScanGivesWayWhereItCannotAnswer) {
  auto rows = [] {
    std::vector<std::tuple<int64_t, int64_t, int64_t, int64_t, std::u16string>> out;
    for (const Shown& r : PanelResults())
      out.emplace_back(std::get<1>(r), std::get<2>(r), std::get<3>(r), std::get<4>(r), std::get<5>(r));
    return out;
  };
  struct Case {
    const char* what;
    const char* lineEnd;
    bool editWhileScanning;
  };
  for (const Case& c : {Case{"lone CR", "\r", false}, Case{"edit", "\n", true}}) {
    std::string bytes;
    for (int k = 0; k < 20000; ++k) bytes += "a needle " + std::to_string(k) + (k % 10 == 0 ? c.lineEnd : "\n");
    const std::string path = QuorvexTest::TestDir() + "/giveway.log";
    std::ofstream(path, std::ios::binary) << bytes;
    std::vector<std::tuple<int64_t, int64_t, int64_t, int64_t, std::u16string>> want;
    if (!c.editWhileScanning) {
      int64_t lineStart = 0;
      for (int k = 0; k < 20000; ++k) {
        const std::string line = "a needle " + std::to_string(k);
        want.emplace_back(lineStart + 2, 6, k, 2, Utf8ToUtf16(line));
        lineStart += int64_t(line.size()) + 1;
      }
    }
    // The edit is checked against the edited text in memory, run first.
    const std::vector<bool> runs = c.editWhileScanning ? std::vector<bool>{false, true} : std::vector<bool>{true};
    for (bool mapped : runs) {
      EditorSession* doc = CreateEditorSession(&tab_);
      if (mapped) {
        ASSERT_EQ(Document_Core::InitFromMappedFile(doc->text, path), 1);
        doc->path = path;
      } else {  // the edited text from the start
        Document_Core::InsertText(doc->text, 0, Utf8ToUtf16(bytes));
        if (c.editWhileScanning) Document_Core::InsertText(doc->text, 0, u"needle\n");
      }
      Activate(doc);
      Find(doc, u"needle");
      G_FindScope = kFindInAllTabs;
      for (int attempt = 0; attempt < 20; ++attempt) {  // the edit must come before the scan ends
        ClearResultsForNewOperation();
        ASSERT_EQ(FindAllMatches(doc, 1), 1);
        RunBackgroundOpStep(doc);
        if (!mapped || !c.editWhileScanning || G_SearchResults.empty()) break;
        CancelFindAll();
        RunBackgroundOpStep(doc);
      }
      if (mapped && c.editWhileScanning) Document_Core::InsertText(doc->text, 0, u"needle\n");
      PumpWithWorker(doc);
      ASSERT_EQ(IsBackgroundOpRunning(), 0);
      if (!mapped) want = rows();
      else EXPECT_EQ(rows(), want) << c.what;
      EXPECT_EQ(want.size(), size_t(c.editWhileScanning ? 20001 : 20000)) << c.what;
      DestroyEditorSession(doc);
    }
  }
}

}  // namespace
