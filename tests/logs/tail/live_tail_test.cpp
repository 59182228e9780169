// Live Tail over a real file: decoding split characters, appending, resyncing after truncation
// and rotation, the rolling cap with the alerts and level filter it must keep right, switching on
// and off, and the Save refusal of a trimmed tab.
#include "logs/tail/live_tail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/document/io/disk_space.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/io/document_save.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/large/large_file_session.h"
#include "core/text/text_utf.h"
#include "logs/rules/highlight_rules.h"
#include "logs/rules/highlight_alerts.h"
#include "tests/logs/log_session_support.h"
#include "tests/support/test_env.h"
#include "logs/levels/session_log_levels.h"
#include "logs/state/live_tail_state.h"
#include "search/state/line_filter_state.h"

namespace {

using namespace HighlightAlertRules;

class LiveTailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TestDir();
    path_ = dir_ + "/app.log";
    G_ActiveTab = &tab_;
    session_ = CreateEditorSession(&tab_);
    tab_.activeSession = session_;
    Document_Core::G_ShowTimedStatusText = [](const std::u16string& text, int64_t) { Statuses().push_back(text); };
    Statuses().clear();
    ClearRuleSets();
    G_ActiveRuleSetName = u"Default";
    EnsureDefaultRules();
    HighlightAlertRules::ResetAlertState();
  }
  void TearDown() override {
    Document_Core::G_ShowTimedStatusText = nullptr;
    G_LiveTailClockMs = nullptr;
    HighlightAlertRules::ResetAlertState();
    ClearRuleSets();
    G_LiveTailViewSlots = LiveTailViewSlots{};
    LogTest::ResetLogSessionGlobals();
  }
  static std::vector<std::u16string>& Statuses() {
    static std::vector<std::u16string> list;
    return list;
  }
  std::u16string LastStatus() const { return Statuses().empty() ? u"" : Statuses().back(); }
  void Write(const std::string& bytes, bool append = true) {
    std::ofstream out(path_, append ? std::ios::binary | std::ios::app : std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  int64_t Size() const {
    struct stat st {};
    return stat(path_.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
  }
  int Poll() { return PollLiveTail(session_, path_, Size(), 0); }
  // A document session holding the file's text with Live Tail on.
  void OpenTailed(const std::string& initial) {
    Write(initial, false);
    LogTest::AppendText(session_, initial);
    session_->text.modified = 0;
    session_->path = path_;
    ASSERT_EQ(ToggleLiveTail(session_), 1);
  }
  std::string Line(int64_t line) { return Utf16ToUtf8(GetSessionLine(session_, line)); }
  int64_t Lines() { return GetSessionLineCountOrZero(session_); }

  TabContext tab_;
  EditorSession* session_ = nullptr;
  std::string dir_, path_;
};

TEST_F(LiveTailTest, DecodingCarriesAnIncompleteCharacterToTheNextRead) {
  struct Step {
    std::vector<unsigned char> bytes;
    std::u16string text;
    int64_t carried;
  };
  const std::vector<std::vector<Step>> runs = {
      {{{0x41, 0xE2, 0x82}, u"A", 2}, {{0xAC, 0x5A}, u"\u20ACZ", 0}},
      {{{0xE2, 0x82}, u"", 2}, {{0xAC}, u"\u20AC", 0}},                            // two bytes, then one
      {{{0xF0, 0x9F}, u"", 2}, {{0x98}, u"", 3}, {{0x80, 0x21}, u"\U0001F600!", 0}},  // four in three reads
      {{{0x61, 0xFF, 0x62}, u"a\uFFFDb", 0}},                                      // a stray byte is not held
      // The carry completed by a long read that itself ends in a split character.
      {{{0xE2}, u"", 1}, {{0x82, 0xAC, 0x41, 0x42, 0x43, 0x44, 0x45, 0xE2, 0x82}, u"\u20ACABCDE", 2}},
  };
  for (const auto& run : runs) {
    ResetSessionSubState(session_);
    for (const Step& step : run) {
      EXPECT_EQ(DecodeLiveTailBytes(session_, step.bytes.data(), int64_t(step.bytes.size())), step.text);
      EXPECT_EQ(LiveTailOf(session_).carried[4], step.carried);
    }
  }
  EXPECT_EQ(DecodeLiveTailBytes(nullptr, nullptr, 3), u"");
}

TEST_F(LiveTailTest, AppendedLinesArriveOnceWithCrLfAndSplitCharactersWhole) {
  OpenTailed("first\r\n");
  EXPECT_EQ(LastStatus(), u"Live Tail: on.");
  const size_t undoSteps = session_->text.undoList.size();
  Write("second\r");  // the LF of this line comes with the next write
  ASSERT_EQ(Poll(), 1);
  Write("\nthird \xE2\x82");
  Poll();
  Write("\xAC end\r\n");
  Poll();
  EXPECT_EQ(Lines(), 4);
  EXPECT_EQ(Line(1), "second");
  EXPECT_EQ(Line(2), "third \xE2\x82\xAC end");
  EXPECT_EQ(Line(3), "");
  EXPECT_EQ(LiveTailOf(session_).bytesConsumed, Size());
  EXPECT_EQ(session_->text.modified, 0);
  EXPECT_EQ(session_->text.undoList.size(), undoSteps) << "appending records no undo";
  EXPECT_EQ(PollLiveTail(nullptr, path_, 1, 0), 0);
  EXPECT_EQ(PollLiveTail(session_, "", 1, 0), 0);
  EXPECT_EQ(PollLiveTail(session_, path_, -1, 0), 0);
}

TEST_F(LiveTailTest, OffAndOnAgainGoesOnFromTheBytesTheTabShows) {
  OpenTailed("first\n");
  Write("x \xE2\x82");  // a split character, held back
  Poll();
  ASSERT_EQ(ToggleLiveTail(session_), 1);
  EXPECT_EQ(LastStatus(), u"Live Tail: off.");
  Write("\xAC\r");  // its last byte, and a CR alone ending the line
  ASSERT_EQ(ToggleLiveTail(session_), 1);
  Write("y\n");
  Poll();
  EXPECT_EQ(Line(1), "x \xE2\x82\xAC");
  EXPECT_EQ(Line(2), "y");
  EXPECT_EQ(Lines(), 4);
  EXPECT_EQ(LiveTailOf(session_).bytesConsumed, Size());
}

// Every look at the clock spends a whole budget, so each poll reads one step: the rest follows
// at the next polls, and switching off and on in between skips none of it.
TEST_F(LiveTailTest, APollCutShortByItsBudgetLeavesTheRestToTheNextOnes) {
  int64_t now = 0;
  G_LiveTailClockMs = [&now] { return now += LiveTail::kPollBudgetMs; };
  OpenTailed("first\n");
  std::string lines;
  const int count = 50000;  // about 11 read steps
  for (int i = 0; i < count; ++i) lines += "line " + std::to_string(100000 + i) + " of the busy log\n";
  Write(lines);
  Poll();
  EXPECT_EQ(LiveTailOf(session_).bytesConsumed, 6 + LiveTail::kReadStepBytes);
  ASSERT_EQ(ToggleLiveTail(session_), 1);
  ASSERT_EQ(ToggleLiveTail(session_), 1);
  for (int i = 0; i < 40 && LiveTailOf(session_).bytesConsumed < Size(); ++i) Poll();
  ASSERT_EQ(LiveTailOf(session_).bytesConsumed, Size());
  ASSERT_EQ(Lines(), count + 2);
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(Line(1 + i), "line " + std::to_string(100000 + i) + " of the busy log") << i;
}

// Reads that keep failing are said once, 5 s after the first; a read that works starts the
// count again.
TEST_F(LiveTailTest, AFileThatCannotBeReadIsSaidUnavailableOnceAfterFiveSeconds) {
  int64_t now = 1000;
  G_LiveTailClockMs = [&now] { return now; };
  OpenTailed("first\n");
  Write("second\n");
  const std::string gone = dir_ + "/gone.log";
  const std::u16string unavailable = u"Live Tail: file is unavailable on disk.";
  auto said = [&] { return std::count(Statuses().begin(), Statuses().end(), unavailable); };
  auto failAt = [&](int64_t ms) {
    now = ms;
    EXPECT_EQ(PollLiveTail(session_, gone, Size(), 0), 1);
  };
  failAt(1000);
  failAt(5999);
  EXPECT_EQ(said(), 0);
  failAt(6000);
  EXPECT_EQ(said(), 1);
  failAt(9000);
  EXPECT_EQ(said(), 1) << "said once";
  EXPECT_EQ(Lines(), 2) << "a failed read appends nothing";
  now = 9500;
  Poll();
  EXPECT_EQ(Line(1), "second");
  Write("third\n");
  failAt(10000);
  failAt(14999);
  EXPECT_EQ(said(), 1);
  failAt(15000);
  EXPECT_EQ(said(), 2);
}

TEST_F(LiveTailTest, ATruncatedOrRotatedFileIsReadAgainFromItsStartOnce) {
  OpenTailed("a1\na2\n");
  Write("a3\n");
  Poll();
  Write("b1\n", false);  // shorter than what was read
  Poll();
  EXPECT_EQ(LastStatus(), u"Live Tail: file truncated or rotated, resyncing.");
  Write("b2\n");
  Poll();
  // Rotation: the file is renamed away and a new one takes its name, longer than the old one.
  ASSERT_EQ(std::rename(path_.c_str(), (path_ + ".1").c_str()), 0);
  Write("c1 new file\nc2 new file\nc3 new file\n", false);
  Statuses().clear();
  Poll();
  EXPECT_EQ(LastStatus(), u"Live Tail: file truncated or rotated, resyncing.");
  Statuses().clear();
  Poll();
  EXPECT_TRUE(Statuses().empty());
  const std::vector<std::string> want = {"a1", "a2", "a3", "b1", "b2", "c1 new file", "c2 new file", "c3 new file", ""};
  ASSERT_EQ(Lines(), int64_t(want.size()));
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(Line(int64_t(i)), want[i]) << i;
}

TEST_F(LiveTailTest, TheRollingCapKeepsAlertsAndTheLevelFilterOnTheAppendedLines) {
  std::string initial;
  for (int i = 0; i < 101500; ++i) initial += (i % 1000 == 0 ? "ERROR old " : "INFO old ") + std::to_string(i) + "\n";
  OpenTailed(initial);
  // Errors only, built from the text: the old ERROR lines.
  SessionLogLevelsOf(session_).levelFilterActive = 1;
  SessionLogLevelsOf(session_).levelInts[0] = 48;
  for (int64_t i = 0; i < 101500; i += 1000) SessionLogLevelsOf(session_).levelFilterLines.push_back(i);
  std::string added;
  for (int i = 0; i < 1000; ++i)
    added += (i == 10 ? "FATAL new " : i % 100 == 0 ? "ERROR new " : "INFO new ") + std::to_string(i) + "\n";
  Write(added);
  Poll();
  ASSERT_EQ(Lines(), 100000);
  EXPECT_EQ(Line(99998), "INFO new 999");
  EXPECT_EQ(Line(99000), "INFO new 1") << "the appended lines end the document";
  EXPECT_EQ(HighlightAlertRules::GetAlertCount(), 1);
  EXPECT_EQ(LiveTailOf(session_).trimmed, 1);
  // Old ERROR lines kept (at their new numbers) and exactly the appended ERROR and FATAL lines.
  std::vector<int64_t> want;
  const int64_t removed = 101501 + 1000 - 100000;
  for (int64_t i = 0; i < 101500; i += 1000)
    if (i >= removed) want.push_back(i - removed);
  for (int64_t i = 0; i < 1000; ++i)
    if (i == 10 || i % 100 == 0) want.push_back(98999 + i);
  EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterLines, want);
  for (int64_t line : SessionLogLevelsOf(session_).levelFilterLines) {
    const std::string text = Line(line);
    EXPECT_TRUE(text.rfind("ERROR", 0) == 0 || text.rfind("FATAL", 0) == 0) << text;
  }
}

// Lines written between loading the file and switching Live Tail on are not skipped.
TEST_F(LiveTailTest, LinesWrittenAfterTheLoadAndBeforeSwitchingOnArrive) {
  Write("loaded\n", false);
  LogTest::AppendText(session_, "loaded\n");
  session_->text.modified = 0;
  session_->path = path_;
  Document_Core::RememberFileStampOf(session_, Size(), 0);  // as the load saw the file
  Write("between\n");
  ASSERT_EQ(ToggleLiveTail(session_), 1);
  Write("after\n");
  Poll();
  ASSERT_EQ(Lines(), 4);
  EXPECT_EQ(Line(1), "between");
  EXPECT_EQ(Line(2), "after");
}

TEST_F(LiveTailTest, OnlyLinesThatArriveRaiseAlerts) {
  OpenTailed("2026-01-01 FATAL already there\n");
  Write("INFO quiet\n");
  Poll();
  EXPECT_EQ(HighlightAlertRules::GetAlertCount(), 0);
  Write("2026-01-01 FATAL arrived\n");
  Poll();
  EXPECT_EQ(HighlightAlertRules::GetAlertCount(), 1);
}

TEST_F(LiveTailTest, SwitchingOnIsRefusedInOrderAndOffSaysSo) {
  Write("x\n", false);
  struct Case {
    std::function<void(EditorSession*)> setUp;
    const char16_t* refusal;
  };
  int diff = 0;
  Document_Core::G_DocumentHooks.isSideBySideDiffActive = [&] { return diff; };
  const Case cases[] = {
      {[&](EditorSession* s) { diff = 1, TableModeOf(s).CsvTableMode = 1; }, u"Live Tail: unavailable in side-by-side diff view."},
      {[](EditorSession* s) { LineFilterOf(s).filterAsYouType = 1, TableModeOf(s).CsvTableMode = 1; },
       u"Live Tail: disable Filter-as-you-type first."},
      {[](EditorSession* s) { TableModeOf(s).CsvTableMode = 1, s->text.modified = 1; }, u"Live Tail: disable CSV table mode first."},
      {[&](EditorSession* s) { s->text.modified = 1, s->path = path_; }, u"Live Tail: save or discard local edits first."},
      {[](EditorSession*) {}, u"Live Tail: open a file first."},
      {[&](EditorSession* s) { s->path = dir_ + "/missing.log"; }, u"Live Tail: file is unavailable on disk."},
  };
  for (const Case& c : cases) {
    diff = 0;
    TableModeOf(session_).CsvTableMode = 0;
    LineFilterOf(session_).filterAsYouType = 0;
    session_->text.modified = 0;
    session_->path.clear();
    c.setUp(session_);
    EXPECT_EQ(ToggleLiveTail(session_), 0);
    EXPECT_EQ(LastStatus(), c.refusal);
    EXPECT_EQ(LiveTailOf(session_).LiveTailEnabledState, 0);
  }
  session_->path = path_;
  ASSERT_EQ(ToggleLiveTail(nullptr), 1);
  EXPECT_EQ(LiveTailOf(session_).bytesConsumed, Size());
  EXPECT_GE(LiveTailOf(session_).watch, 0);
  ASSERT_EQ(ToggleLiveTail(session_), 1);
  EXPECT_EQ(LastStatus(), u"Live Tail: off.");
  EXPECT_EQ(LiveTailOf(session_).watch, -1);
  EXPECT_EQ(LiveTailOf(session_).LiveTailFollowState, 1);
}

TEST_F(LiveTailTest, AMappedReadOnlyTabTailsThroughItsLineIndex) {
  Write("line0\r\nline1\r\n", false);
  ASSERT_EQ(OpenLargeFileInSession(session_, path_, 1), 1);
  ASSERT_TRUE(IsSessionReadOnly(session_));
  session_->text.modified = 1;  // edits of a read-only view do not count
  ASSERT_EQ(ToggleLiveTail(session_), 1);
  Write("line2 FATAL\r\nline3\r\n");
  Poll();
  EXPECT_GE(GetSessionViewLineCount(session_), 4);
  EXPECT_EQ(LiveTailOf(session_).bytesConsumed, Size());
  EXPECT_EQ(HighlightAlertRules::GetAlertCount(), 1);
}

// A mapped tab shows the file itself: after a cut it shows the new bytes alone, after a rotation
// the new file at the path (the renamed one is left alone), and every line of either is new.
TEST_F(LiveTailTest, AMappedTabShowsTheNewFileAfterATruncationOrARotation) {
  Write("a1\na2\n", false);
  ASSERT_EQ(OpenLargeFileInSession(session_, path_, 1), 1);
  ASSERT_EQ(ToggleLiveTail(session_), 1);
  Write("a3 longer\n");
  Poll();
  auto lines = [&] {
    std::vector<std::string> v;
    for (int64_t i = 0; i < GetSessionLineCountOrZero(session_); ++i) v.push_back(Line(i));
    return v;
  };
  EXPECT_EQ(lines(), (std::vector<std::string>{"a1", "a2", "a3 longer", ""}));
  Write("b1 FATAL\n", false);  // shorter than what was read
  Poll();
  EXPECT_EQ(LastStatus(), u"Live Tail: file truncated or rotated, resyncing.");
  EXPECT_EQ(lines(), (std::vector<std::string>{"b1 FATAL", ""}));
  EXPECT_EQ(HighlightAlertRules::GetAlertCount(), 1);
  ASSERT_EQ(std::rename(path_.c_str(), (path_ + ".1").c_str()), 0);
  Write("c1 new file\nc2 new file\nc3 new file\n", false);
  Statuses().clear();
  Poll();
  EXPECT_EQ(LastStatus(), u"Live Tail: file truncated or rotated, resyncing.");
  EXPECT_EQ(lines(), (std::vector<std::string>{"c1 new file", "c2 new file", "c3 new file", ""}));
  EXPECT_EQ(LiveTailOf(session_).bytesConsumed, Size());
  Statuses().clear();
  Write("c4\n");
  Poll();
  EXPECT_TRUE(Statuses().empty());
  EXPECT_EQ(Line(3), "c4");
  std::ifstream renamed(path_ + ".1");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(renamed), {}), "b1 FATAL\n");
}

TEST_F(LiveTailTest, ATrimmedTabRefusesSaveOverItsFileButSavesElsewhere) {
  std::string initial;
  for (int i = 0; i < 101990; ++i) initial += "INFO " + std::to_string(i) + "\n";
  OpenTailed(initial);
  std::string added;
  for (int i = 0; i < 20; ++i) added += "INFO added " + std::to_string(i) + "\n";
  Write(added);
  Poll();
  ASSERT_EQ(LiveTailOf(session_).trimmed, 1);
  ASSERT_EQ(ToggleLiveTail(session_), 1);
  const int64_t before = Size();
  EXPECT_EQ(Document_Core::SaveDocumentToPath(session_, path_), 0);
  EXPECT_EQ(Size(), before);
  const std::string copy = dir_ + "/copy.log";
  ASSERT_EQ(Document_Core::SaveDocumentToPath(session_, copy), 1);
  std::ifstream in(copy, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written.substr(0, 10), "INFO 2011\n");
  EXPECT_NE(written.find("INFO added 19\n"), std::string::npos);
}

}  // namespace
