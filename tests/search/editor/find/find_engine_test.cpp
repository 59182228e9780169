// FindMatchInSession on both roads (the document core for editable documents, the line search
// for read-only and mapped ones), Find Next and Find Previous, and the line search's skipping of
// lines without an occurrence compared with visiting every line.
#include <gtest/gtest.h>

#include <random>

#include "search/editor/find/find_commands.h"
#include "search/editor/find/find_engine.h"
#include "tests/search/editor/find_fixture.h"
#include "tabular/state/table_state.h"
#include "logs/levels/session_log_levels.h"
#include "search/state/find_texts_state.h"
#include "view/state/caret_state.h"

namespace {

using namespace FindTest;

struct Hit {
  int found = 0;
  int64_t pos = 0, len = 0;
  bool operator==(const Hit&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Hit& h) {
  return os << "{found " << h.found << " at " << h.pos << " len " << h.len << "}";
}

Hit Search(EditorSession* s, int direction, int64_t from, int wrap = 1) {
  Hit h;
  h.found = FindMatchInSession(s, direction, from, wrap, &h.pos, &h.len);
  return h;
}

const Kind kAllKinds[] = {Kind::kEditable, Kind::kReadOnly, Kind::kMapped};

class FindEngine : public FindFixture {};

TEST_F(FindEngine, FindNextKeepsTheOnlyMatchAndFindPreviousWraps) {
  for (Kind kind : kAllKinds) {
    EditorSession* s = Open(kind, u"one two\nthree two four\nfive");
    Find(s, u"four");
    Select(s, 18, 22);
    EXPECT_EQ(FindStep(s, +1), 1) << KindName(kind);
    EXPECT_EQ(GetSelectionStart(s), 18) << KindName(kind);
    EXPECT_EQ(GetSelectionEnd(s), 22) << KindName(kind);
    Find(s, u"two");
    Select(s, 0, 0);
    EXPECT_EQ(FindStep(s, -1), 1) << KindName(kind);
    EXPECT_EQ(GetSelectionStart(s), 14) << KindName(kind);  // the last one
    EXPECT_EQ(GetCaretPos(s), 14) << KindName(kind);        // Find Previous leaves the caret at the start
    EXPECT_EQ(FindStep(s, -1), 1) << KindName(kind);
    EXPECT_EQ(GetSelectionStart(s), 4) << KindName(kind);
    EXPECT_EQ(FindStep(s, +1), 1) << KindName(kind);
    EXPECT_EQ(GetSelectionStart(s), 14) << KindName(kind);
    EXPECT_EQ(GetCaretPos(s), 17) << KindName(kind);
  }
}

TEST_F(FindEngine, ScopesSelectionAndLineRange) {
  for (Kind kind : kAllKinds) {
    EditorSession* s = Open(kind, u"x1\nx2\nx3\nx4\nx5 end\nstart6 x6\nx7");
    Find(s, u"x");
    G_FindScope = kFindInSelection;  // no selection: the whole document
    EXPECT_EQ(Search(s, +1, 20), (Hit{1, 26, 1})) << KindName(kind);
    Select(s, 3, 9);
    EXPECT_EQ(Search(s, +1, 9), (Hit{1, 3, 1})) << KindName(kind);  // wraps inside the selection
    EXPECT_EQ(Search(s, -1, 3), (Hit{1, 6, 1})) << KindName(kind);
    Select(s, 0, 0);
    G_FindScope = kFindInLineRange;
    G_FindLineRangeFirst = 3;
    G_FindLineRangeLast = 5;
    EXPECT_EQ(Search(s, +1, 0), (Hit{1, 6, 1})) << KindName(kind);
    EXPECT_EQ(Search(s, -1, 30), (Hit{1, 12, 1})) << KindName(kind);
    EXPECT_EQ(Search(s, +1, 13), (Hit{1, 6, 1})) << KindName(kind);  // wraps to line 3
  }
}

TEST_F(FindEngine, LineRangeMissesAMatchThatRunsIntoTheNextLine) {
  EditorSession* s = Open(Kind::kEditable, u"a\nb\nc\nd\nend\nnext\nz");
  Find(s, u"end\nnext");
  EXPECT_EQ(Search(s, +1, 0), (Hit{1, 8, 8}));  // across the break in the whole document
  G_FindScope = kFindInLineRange;
  G_FindLineRangeFirst = 3;
  G_FindLineRangeLast = 5;
  EXPECT_EQ(Search(s, +1, 0).found, 0);
  EXPECT_EQ(Search(s, -1, 20).found, 0);
}

TEST_F(FindEngine, WholeWordAndCaseOnBothRoads) {
  for (Kind kind : kAllKinds) {
    EditorSession* s = Open(kind, u"errors error_1 errorä\nAn Error: here");
    Find(s, u"error", 0, 1);
    EXPECT_EQ(Search(s, +1, 0), (Hit{1, kind == Kind::kMapped ? 26 : 25, 5})) << KindName(kind);
    Find(s, u"error", 1, 1);
    EXPECT_EQ(Search(s, +1, 0).found, 0) << KindName(kind);
  }
}

TEST_F(FindEngine, LineBreaksAndEmptyMatches) {
  for (Kind kind : kAllKinds) {
    EditorSession* s = Open(kind, u"ab\ncd\n");
    Find(s, u"b\nc");
    EXPECT_EQ(Search(s, +1, 0).found, kind == Kind::kEditable ? 1 : 0) << KindName(kind);
    Find(s, u"^", 0, 0, 1);  // can only match the empty string
    EXPECT_EQ(Search(s, +1, 0).found, 0) << KindName(kind);
    Find(s, u"c.$", 0, 0, 1);
    EXPECT_EQ(Search(s, -1, 6), (Hit{1, 3, 2})) << KindName(kind);
    Find(s, u"(", 0, 0, 1);  // does not compile: finds nothing
    EXPECT_EQ(Search(s, +1, 0).found, 0) << KindName(kind);
  }
}

TEST_F(FindEngine, RegexWholeWordSkipsOnTheLineRoad) {
  for (Kind kind : kAllKinds) {
    EditorSession* s = Open(kind, u"abc1 abc\nxabc");
    Find(s, u"abc", 0, 1, 1);
    EXPECT_EQ(Search(s, +1, 0), (Hit{1, 5, 3})) << KindName(kind);
    EXPECT_EQ(Search(s, -1, 13), (Hit{1, 5, 3})) << KindName(kind);
  }
}

TEST_F(FindEngine, AMatchErrorIsReportedNotNoMatch) {
  for (Kind kind : kAllKinds) {
    EditorSession* s = Open(kind, u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab c\n");
    RegexLimits tight;
    tight.matchLimit = 50;
    RegexSetLimits(tight);
    Find(s, u"(a+)+c", 1, 0, 1);
    int64_t pos = 0, len = 0;
    std::u16string reason;
    EXPECT_EQ(FindMatchInSession(s, +1, 0, 1, &pos, &len, &reason), 0) << KindName(kind);
    EXPECT_FALSE(reason.empty()) << KindName(kind);
    messages_.clear();
    EXPECT_EQ(FindStep(s, +1), 0);
    EXPECT_EQ(LastMessage().rfind(u"Find: search stopped: ", 0), 0u) << U8(LastMessage());
    RegexSetLimits(RegexLimits{});
    Find(s, u"a+c", 1, 0, 1);
    EXPECT_EQ(FindStep(s, +1), 0);
    EXPECT_EQ(LastMessage(), u"Find: no matches.");
  }
}

// The runaway that no per-start limit catches: 16,000 units of "aaa…ab" lines, each start of
// each line under the match limit. Find Next has one budget for the whole search and stops with
// the limit's error, on every road, instead of answering "no match" after minutes.
TEST_F(FindEngine, ARunawayOverManyShortLinesStopsFindNextWithTheLimitError) {
  std::u16string text;
  while (text.size() < 16000) text += u"aaaaaaaaaaaaaaaaaaab\n";
  for (Kind kind : kAllKinds) {
    EditorSession* s = Open(kind, text);
    Find(s, u"(a+)+$", 1, 0, 1);
    messages_.clear();
    EXPECT_EQ(FindStep(s, +1), 0) << KindName(kind);
    EXPECT_EQ(LastMessage(), u"Find: search stopped: PCRE2 match error -47: match limit exceeded")
        << KindName(kind) << " " << U8(LastMessage());
    // The next search has a budget of its own: a cheap one finds its match.
    Find(s, u"a+b$", 1, 0, 1);
    EXPECT_EQ(FindStep(s, +1), 1) << KindName(kind);
  }
}

TEST_F(FindEngine, MessagesAndHandOvers) {
  EditorSession* s = Open(Kind::kEditable, u"text");
  Find(s, u"zzz");
  EXPECT_EQ(FindStep(s, +1), 0);
  EXPECT_EQ(LastMessage(), u"Find: no matches.");
  SessionLogLevelsOf(s).levelFilterActive = 1;
  EXPECT_EQ(FindStep(s, -1), 0);
  EXPECT_EQ(LastMessage(), u"Not found (searching in visible filter rows).");
  SessionLogLevelsOf(s).levelFilterActive = 0;
  int opened = -1;
  G_FindBarSlots.open = [&](int withReplace) { opened = withReplace; };
  Find(s, u"");
  EXPECT_EQ(FindStep(s, +1), 0);
  EXPECT_EQ(opened, 0);
  Find(s, u"t");
  G_FindScope = kFindInAllTabs;
  int handedOver = 0;
  G_FindHooks.findAllInDocument = [&](EditorSession*, int direction) { return handedOver = direction; };
  EXPECT_EQ(FindStep(s, -1), -1);
  EXPECT_EQ(handedOver, -1);
  G_FindHooks.findAllInDocument = nullptr;
  EXPECT_EQ(FindStep(s, +1), 0);  // the hand-over waits in its hook
  G_FindScope = kFindInFolder;
  EXPECT_EQ(FindStep(s, +1), 0);
}

TEST_F(FindEngine, CsvGridCellFollowsTheMatch) {
  EditorSession* s = Open(Kind::kEditable, u"a,b,c\nd,ee,fff");
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvGridView = 1;
  G_ViewTabularSlots.visibleCsvColumnCount = [](EditorSession*) { return int64_t(3); };
  G_ViewTabularSlots.csvRowFields = [](EditorSession*, int64_t, const std::u16string& text) {
    std::vector<CsvFieldSpan> spans;
    int64_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
      if (i == text.size() || text[i] == u',') {
        spans.push_back({start + 1, int64_t(i) - start, 0});  // 1-based, as the program's own
        start = int64_t(i) + 1;
      }
    return spans;
  };
  Find(s, u"fff");
  ASSERT_EQ(FindStep(s, +1), 1);
  EXPECT_EQ(TableModeOf(s).CsvCursorRow, 1);
  EXPECT_EQ(TableModeOf(s).CsvCursorColumn, 2);
  EXPECT_EQ(TableModeOf(s).CsvAnchorColumn, 2);
  // A match at a field's first character is that field's, not the one before it.
  Find(s, u"ee");
  SetSessionCaretFromPos(0, s);
  ASSERT_EQ(FindStep(s, +1), 1);
  EXPECT_EQ(TableModeOf(s).CsvCursorColumn, 1);
}

// Skipping lines without an occurrence gives what visiting every line gives, on mapped files and
// read-only documents, forwards and backwards, inside ranges, for random needles and starts.
TEST_F(FindEngine, SkippingLinesGivesTheSameAnswers) {
  std::mt19937 random(7);
  const std::u16string words[] = {u"alpha", u"Beta", u"ALPHA", u"gamma_1", u"ßtraße", u"Ärger", u"x", u"alphabet"};
  std::u16string text, lfOnly;
  for (int line = 0; line < 300; ++line) {
    const int count = int(random() % 5);
    std::u16string words_;
    for (int w = 0; w < count; ++w) words_ += words[random() % 8] + (w + 1 < count ? u" " : u"");
    text += words_ + (line % 7 == 0 ? u"\r\n" : u"\n");
    lfOnly += words_ + u"\n";
  }
  const std::u16string needles[] = {u"alpha", u"ALPHA", u"beta", u"straße", u"är", u"x", u"a b", u"zzz"};
  // A file with CR LF breaks is looked at line by line where the expression has no literal; one
  // with LF alone through blocks.
  for (const auto& [kind, body] : {std::pair{Kind::kReadOnly, text}, {Kind::kMapped, text}, {Kind::kMapped, lfOnly}}) {
    EditorSession* s = Open(kind, body);
    const int64_t length = GetSessionTextLength(s);
    for (int round = 0; round < 300; ++round) {
      Find(s, needles[random() % 8], int(random() % 2), int(random() % 2));
      const int64_t a = int64_t(random() % uint32_t(length + 1)), b = int64_t(random() % uint32_t(length + 1));
      const int64_t lo = round % 3 ? 0 : std::min(a, b), hi = round % 3 ? length : std::max(a, b);
      const int64_t from = int64_t(random() % uint32_t(length + 1));
      for (int direction : {+1, -1}) {
        Hit fast, slow;
        G_LineSearchSkipsLines = 1;
        fast.found = direction > 0 ? SearchViewLinesForward(s, from, lo, hi, &fast.pos, &fast.len)
                                   : SearchViewLinesBackward(s, from, lo, hi, &fast.pos, &fast.len);
        G_LineSearchSkipsLines = 0;
        slow.found = direction > 0 ? SearchViewLinesForward(s, from, lo, hi, &slow.pos, &slow.len)
                                   : SearchViewLinesBackward(s, from, lo, hi, &slow.pos, &slow.len);
        ASSERT_EQ(fast, slow) << KindName(kind) << " needle " << U8(FindTextsOf(s).SearchText) << " from " << from
                              << " range " << lo << ".." << hi << " direction " << direction;
      }
    }
    // Expressions, through the literal each of their matches contains.
    // Expressions without one: blocks of lines in the bytes of a mapped file.
    const std::u16string patterns[] = {u"alpha\\w*", u"\\bbeta\\b", u"^ALPHA", u"gamma_\\d$", u"x alpha",
                                       u"tra(ß|ss)e", u"[ab]eta",    u"^[xb]",    u"[lm]a$",     u"\\d\\s",
                                       u"^$",         u"[ä]r",       u"a\\b"};
    for (int round = 0; round < 300; ++round) {
      const std::u16string& pattern = patterns[random() % 13];
      Find(s, pattern, int(random() % 2), int(random() % 2), 1);
      const int64_t handle = RegexCompile(pattern, FindTextsOf(s).matchCase ? 0 : Regex_NoCase, 1);
      ASSERT_GT(handle, 0);
      const int64_t from = int64_t(random() % uint32_t(length + 1));
      for (int direction : {+1, -1}) {
        Hit fast, slow;
        auto run = [&](Hit& h) {
          h.found = direction > 0 ? SearchViewLinesRegexForward(s, handle, from, 0, length, FindTextsOf(s).wholeWord,
                                                                &h.pos, &h.len, &pattern)
                                  : SearchViewLinesRegexBackward(s, handle, from, 0, length, FindTextsOf(s).wholeWord,
                                                                 &h.pos, &h.len, &pattern);
        };
        G_LineSearchSkipsLines = 1;
        run(fast);
        G_LineSearchSkipsLines = 0;
        run(slow);
        ASSERT_EQ(fast, slow) << KindName(kind) << " pattern " << U8(pattern) << " from " << from << " direction "
                              << direction;
      }
      RegexFree(handle);
    }
  }
}

}  // namespace

namespace {

// Find Next and Find Previous in a mapped file search on a worker; its answers are the window
// thread's search's (FindMatchInSession, which answered them before) over generated lines of
// words in several cases and scripts, LF and CR LF breaks, from carets all over the text, with
// and without match case and whole word. A file whose lines hold a CR alone is answered by the
// window thread's search.
TEST_F(FindEngine, TheWorkerAnswersAsTheWindowThreadsSearch) {
  std::mt19937 random(11);
  const std::u16string words[] = {u"alpha", u"Beta", u"ALPHA",    u"gamma_1", u"ßtraße",
                                  u"Ärger", u"x",    u"alphabet", u"€"};
  const std::u16string needles[] = {u"alpha", u"ALPHA", u"beta", u"straße", u"ärger", u"x", u"a b", u"zzz", u"€ x"};
  for (const char* breaks : {"lf", "crlf", "lone cr"}) {
    std::u16string text;
    for (int line = 0; line < 200; ++line) {
      const int count = int(random() % 5);
      for (int w = 0; w < count; ++w) text += words[random() % 9] + (w + 1 < count ? u" " : u"");
      const std::string b = breaks;
      text += b == "lf" ? u"\n" : b == "crlf" || line % 9 ? u"\r\n" : u" \r ";
    }
    EditorSession* s = Open(Kind::kMapped, text);
    const int64_t length = GetSessionTextLength(s);
    int onTheWorker = 0;
    for (int round = 0; round < 150; ++round) {
      Find(s, needles[random() % 9], int(random() % 2), int(random() % 2));
      const int64_t at = int64_t(random() % uint32_t(length + 1));
      for (int direction : {+1, -1}) {
        Select(s, at, at);
        const int64_t from = GetCaretPos(s);
        const Hit expected = Search(s, direction, from);
        Hit worker;
        worker.found = direction > 0 ? ExecuteFindNext(s) : ExecuteFindPrevious(s);
        onTheWorker += IsMappedFindNextRunning() ? 1 : 0;
        FindStep(s, 0);  // the window's steps until the worker answered (nothing new is started)
        if (CaretOf(s).hasStreamSelection) {
          worker.pos = GetSelectionStart(s);
          worker.len = GetSelectionEnd(s) - worker.pos;
        } else {
          worker.found = 0;
        }
        ASSERT_EQ(worker, expected) << breaks << " needle " << U8(FindTextsOf(s).SearchText) << " case "
                                    << FindTextsOf(s).matchCase << " word " << FindTextsOf(s).wholeWord << " from "
                                    << from << " direction " << direction;
      }
    }
    if (std::string(breaks) != "lone cr") {
      EXPECT_GT(onTheWorker, 100) << breaks << ": the searches went to the worker";
    }
  }
}

}  // namespace
