// The line filter: the inline run and the background run, their messages, cancelling by an edit,
// whole word, regular expressions, and a mapped large file filtered by its worker.
#include "search/editor/filter/line_filter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "core/document/large/large_file_session.h"
#include "core/text/number_text.h"
#include "tests/search/editor/search_fixture.h"
#include "tests/support/test_env.h"
#include "view/rows/row_mappings.h"
#include "logs/state/live_tail_state.h"
#include "search/state/line_filter_state.h"
#include "view/state/caret_state.h"

namespace {

using SearchTest::SearchFixture;

class LineFilter : public SearchFixture {
 protected:
  // n lines; every tenth holds "hit".
  EditorSession* Lines(int64_t n) {
    std::u16string text;
    for (int64_t k = 0; k < n; ++k) {
      text += k % 10 == 3 ? u"a hit here" : u"nothing";
      if (k + 1 < n) text += u'\n';
    }
    EditorSession* s = Tab(text);
    Activate(s);
    return s;
  }
  static std::vector<int64_t> VisibleLines(EditorSession* s) {
    std::vector<int64_t> out;
    for (int64_t l = 0; l < GetSessionLineCount(s); ++l)
      if (IsLineVisibleInFilter(s, l)) out.push_back(l);
    return out;
  }
};

TEST_F(LineFilter, BelowTwelveThousandLinesFiltersAtOnce) {
  EditorSession* s = Lines(11999);
  Find(s, u"HIT");
  SetFilterAsYouType(s, 1);
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
  EXPECT_EQ(LineFilterOf(s).visibleCount, 1200);
  EXPECT_EQ(LineFilterOf(s).lineMap[3], 0);
  EXPECT_EQ(LineFilterOf(s).lineMap[4], -1);
  EXPECT_EQ(LineFilterOf(s).viewToDocument[1], 13);
  EXPECT_EQ(CaretOf(s).caretLine, 3);  // line 0 is hidden: the caret went to the next visible line
  // Nothing changed: no work; an empty text shows every line; off drops the maps.
  LineFilterOf(s).lineMap[3] = 7;
  ApplyLineFilter(s, 0);
  EXPECT_EQ(LineFilterOf(s).lineMap[3], 7);
  ApplyLineFilter(s, 1);
  EXPECT_EQ(LineFilterOf(s).lineMap[3], 0);
  Find(s, u"");
  ApplyLineFilter(s, 0);
  EXPECT_EQ(LineFilterOf(s).visibleCount, 11999);
  EXPECT_TRUE(LineFilterOf(s).lineMap.empty());
  EXPECT_EQ(IsLineVisibleInFilter(s, 4), 1);
  Find(s, u"hit");
  ApplyLineFilter(s, 0);
  SetFilterAsYouType(s, 0);
  EXPECT_TRUE(LineFilterOf(s).lineMap.empty());
  EXPECT_EQ(IsLineVisibleInFilter(s, 4), 1);
}

TEST_F(LineFilter, WholeWordRegexAndRefusals) {
  EditorSession* s = Tab(u"id = 5\nidentity\nerror err\nx");
  Activate(s);
  Find(s, u"id", 0, 1);
  SetFilterAsYouType(s, 1);
  EXPECT_EQ(VisibleLines(s), std::vector<int64_t>({0}));
  Find(s, u"err", 0, 1, 1);  // the second match passes whole word
  ApplyLineFilter(s, 0);
  EXPECT_EQ(VisibleLines(s), std::vector<int64_t>({2}));
  Find(s, u"x*", 0, 0, 1);  // matches only empty strings on other lines
  ApplyLineFilter(s, 0);
  EXPECT_EQ(VisibleLines(s), std::vector<int64_t>({3}));
  Find(s, u"q*", 0, 0, 1);
  ApplyLineFilter(s, 0);
  EXPECT_TRUE(VisibleLines(s).empty());
  Find(s, u"(", 0, 0, 1);
  ApplyLineFilter(s, 0);
  EXPECT_EQ(G_StatusMessage, u"Filter: invalid regex.");
  EXPECT_TRUE(LineFilterOf(s).lineMap.empty());
  EXPECT_EQ(VisibleLines(s).size(), 4u);
  LiveTailOf(s).LiveTailEnabledState = 1;
  SetFilterAsYouType(s, 0);
  SetFilterAsYouType(s, 1);
  EXPECT_EQ(G_StatusMessage, u"Filter: unavailable while Live Tail is active.");
  EXPECT_EQ(LineFilterOf(s).filterAsYouType, 0);
}

TEST_F(LineFilter, TwelveThousandLinesFilterInTheBackground) {
  EditorSession* s = Lines(12000);
  Find(s, u"hit");
  SetFilterAsYouType(s, 1);
  ASSERT_EQ(IsBackgroundOpRunning(), 1);
  EXPECT_EQ(LineFilterOf(s).filterState[1], 1);
  EXPECT_EQ(IsLineVisibleInFilter(s, 4), 1);  // every line shows while building
  RunBackgroundOpStep(s);
  EXPECT_EQ(G_LineFilterProgress.linesDone, kLineFilterSliceLines);
  EXPECT_NE(G_StatusMessage.find(u"Filtering hit 2%  visible:32  (Esc: cancel)"), std::u16string::npos);
  Pump();
  EXPECT_EQ(G_StatusMessage, u"Filter: matched 1200/12000 lines.");
  EXPECT_EQ(LineFilterOf(s).filterState[1], 0);
  EXPECT_EQ(IsLineVisibleInFilter(s, 4), 0);
  EXPECT_EQ(IsLineVisibleInFilter(s, 11993), 1);
  // An edit meanwhile cancels the run and keeps the earlier maps.
  Find(s, u"nothing");
  ApplyLineFilter(s, 0);
  ASSERT_EQ(IsBackgroundOpRunning(), 1);
  RunBackgroundOpStep(s);
  ++s->serials.textRevision;
  RunBackgroundOpStep(s);
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
  EXPECT_EQ(G_StatusMessage, u"Filter: canceled.");
  EXPECT_EQ(LineFilterOf(s).visibleCount, 1200);
  EXPECT_EQ(LineFilterOf(s).filterState[1], 0);
  // Esc cancels the same way; switching off ends a run at its next step.
  ApplyLineFilter(s, 1);
  CancelLineFilter();
  RunBackgroundOpStep(s);
  EXPECT_EQ(G_StatusMessage, u"Filter: canceled.");
  ApplyLineFilter(s, 1);
  SetFilterAsYouType(s, 0);
  Pump();
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
  EXPECT_TRUE(LineFilterOf(s).lineMap.empty());
}

TEST_F(LineFilter, OutOfMemoryKeepsEveryLine) {
  EditorSession* s = Lines(100);
  Find(s, u"hit");
  G_LineFilterMaxLines = 10;
  SetFilterAsYouType(s, 1);
  G_LineFilterMaxLines = int64_t(1) << 31;
  EXPECT_EQ(G_StatusMessage, u"Filter: out of memory.");
  EXPECT_EQ(LineFilterOf(s).visibleCount, 100);
  EXPECT_EQ(IsLineVisibleInFilter(s, 4), 1);
}

TEST_F(LineFilter, AMappedFileIsFilteredByItsWorker) {
  const std::string path = QuorvexTest::TestDir() + "/big.log";
  {
    std::ofstream out(path, std::ios::binary);
    for (int k = 0; k < 20000; ++k) out << (k % 7 == 0 ? "id = " : "identity ") << k << "\r\n";
  }
  EditorSession* s = CreateEditorSession(&tab_);
  ASSERT_EQ(OpenLargeFileInSession(s, path, 0), 1);
  for (int k = 0; k < 5000; ++k) {
    std::lock_guard<std::mutex> lock(*s->largeIndex.mutex);
    if (s->largeIndex.complete) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Activate(s);
  Find(s, u"ID", 0, 1);
  SetFilterAsYouType(s, 1);
  ASSERT_EQ(IsBackgroundOpRunning(), 1);
  for (int k = 0; k < 20000 && IsBackgroundOpRunning(); ++k) {
    RunBackgroundOpStep(s);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const int64_t lines = GetSessionLineCount(s);
  EXPECT_EQ(G_StatusMessage, u"Filter: matched 2858/" + FormatIntU16(lines) + u" lines.");
  EXPECT_EQ(LineFilterOf(s).lineMap[7], 1);
  EXPECT_EQ(LineFilterOf(s).viewToDocument[2], 14);
  EXPECT_EQ(IsLineVisibleInFilter(s, 8), 0);
}

// The filter has one budget of matching steps per run: "aaa…ab" lines whose every start stays
// under the match limit stop it with the limit's error, inline and in the background, and no
// maps are made from half a run.
TEST_F(LineFilter, ARunawayOverManyShortLinesStopsTheFilterWithTheLimitError) {
  for (int64_t lines : {800, 12000}) {
    std::u16string text;
    for (int64_t k = 0; k < lines; ++k) text.append(19, u'a').append(u"b\n");
    EditorSession* s = Tab(text);
    Activate(s);
    Find(s, u"(a+)+$", 1, 0, 1);
    SetFilterAsYouType(s, 1);
    for (int k = 0; k < 20000 && IsBackgroundOpRunning(); ++k) RunBackgroundOpStep(s);
    ASSERT_EQ(IsBackgroundOpRunning(), 0);
    EXPECT_EQ(G_StatusMessage, u"Filter: search stopped: PCRE2 match error -47: match limit exceeded") << lines;
    EXPECT_TRUE(LineFilterOf(s).lineMap.empty()) << lines;
    EXPECT_EQ(IsLineVisibleInFilter(s, 1), 1) << lines;
    SetFilterAsYouType(s, 0);
  }
}

}  // namespace

