// The piece-table self-check, its line-start checks and the piece-table fuzz mode.
#include "selfcheck/core/piece_table_suite.h"

#include <gtest/gtest.h>

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "view/editing/edit_queue.h"
#include "selfcheck/core/editing_session_cases.h"
#include "selfcheck/core/line_starts_checks.h"
#include "shell/startup/session_registry.h"
#include "view/chrome/tab_strip.h"
#include "view/wiring/view_slots.h"
#include "selfcheck/core/piece_table_fuzz.h"
#include "tests/support/test_env.h"

namespace {

// The editing cases run on sessions of a tab record, with the edit queue and the view's tab
// switch in place, as after start-up.
class PieceTableSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    G_ActiveTab = &tab;
    RegisterEditorSessionHooks();
    G_ViewShellSlots.setActiveSession = [](EditorSession* s, TabContext* t) { SetActiveSession(s, t); };
    EditQueue_Clear();
    RegisterEditQueue();
    G_EditingCaseFixtureFolder = QUORVEX_SOURCE_DIR "/tests/fixtures";
  }
  void TearDown() override {
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
    EditQueue_Clear();
    G_ViewSearchSlots = ViewSearchSlots{};
    G_ViewShellSlots = ViewShellSlots{};
    G_BackgroundStepSlots = BackgroundStepSlots{};
    G_SessionManagerHooks = SessionManagerHooks{};
    G_EditingCaseFixtureFolder.clear();
    G_ActiveTab = nullptr;
  }
  TabContext tab;
};

TEST_F(PieceTableSuite, EveryCasePassesButTheCanvasOne) {
  std::string report;
  // The scrolled-viewport case opens a hidden window of its own, but without the view's painters
  // its rows are not drawn: it fails on its subcases.
  EXPECT_EQ(RunPieceTableTests(&report), 0);
  ASSERT_EQ(report.rfind("mode=test-piece-table\r\n", 0), 0u);
  const std::vector<std::string> notBuilt = {"p2_21_scrolled_viewport_screen_row_integrity"};
  int cases = 0;
  size_t at = 0;
  while ((at = report.find("test=", at)) != std::string::npos) {
    const size_t end = report.find("\r\n", at);
    const std::string line = report.substr(at, end - at);
    const std::string name = line.substr(5, line.find(' ') - 5);
    const bool unbuilt = std::find(notBuilt.begin(), notBuilt.end(), name) != notBuilt.end();
    EXPECT_EQ(line, "test=" + name + (unbuilt ? " status=FAIL" : " status=PASS")) << report;
    if (unbuilt) {
      EXPECT_NE(report.find(name + ": Subcase "), std::string::npos) << report;
    }
    ++cases;
    at = end;
  }
  EXPECT_EQ(cases, 32);
  EXPECT_NE(report.find("test=undo_on_fresh_open_is_noop status=PASS\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("status=FAIL\r\ndetails:\r\n"), std::string::npos);
  EXPECT_NE(report.find("linestarts_fuzz_seed=54321 iterations=2500\r\n"), std::string::npos);
}

// The editing cases make sessions of their own: they go when the run ends (a run before the
// window ends the program without closing tabs), and the session the user had is active again.
TEST_F(PieceTableSuite, TheSessionsTheCasesMakeGoWithTheRun) {
  EditorSession* mine = CreateEditorSession(&tab);
  ASSERT_NE(mine, nullptr);
  SetActiveSession(mine, &tab);
  std::vector<std::string> cases;
  RunEditingSessionCases(QuorvexTest::TestDir(), [&](const char* name, bool passed, const std::string& detail) {
    EXPECT_TRUE(passed) << name << ": " << detail;
    cases.push_back(name);
  });
  EXPECT_EQ(cases.size(), 8u);
  EXPECT_EQ(G_SessionList, std::vector<EditorSession*>{mine});
  EXPECT_EQ(tab.activeSession, mine);
}

TEST(PieceTableSuiteHelpers, TextsEqualUtf8ComparesWholeTexts) {
  EXPECT_EQ(TextsEqualUtf8(u"abc", u"abc"), 1);
  EXPECT_EQ(TextsEqualUtf8(std::u16string(u"ab\0x", 4), u"ab"), 0);  // text after a NUL counts
  EXPECT_EQ(TextsEqualUtf8(std::u16string(u"ab\0x", 4), std::u16string(u"ab\0x", 4)), 1);
  EXPECT_EQ(TextsEqualUtf8(u"", u""), 1);
  EXPECT_EQ(TextsEqualUtf8(u"ab", u"abc"), 0);
}

TEST(LineStartsChecks, EdgeCasesAndFuzzPass) {
  std::string reason;
  EXPECT_EQ(RunLineStartsEdgeCases(&reason), 1) << reason;
  std::string failure, log;
  EXPECT_EQ(RunLineStartsFuzz(3000, 0, &failure, &log), 1) << failure;
  EXPECT_EQ(log, "linestarts_fuzz_seed=54321 iterations=3000\r\n");
  for (int64_t seed : {1, 7, 99})
    EXPECT_EQ(RunLineStartsFuzz(2000, seed, &failure, nullptr), 1) << seed << "\n" << failure;
}

TEST(PieceTableFuzzMode, PassesAndRepeatsBySeed) {
  std::string a, b;
  EXPECT_EQ(RunPieceTableFuzz(2024, 5000, &a), 1) << a;
  EXPECT_EQ(a, "mode=fuzz-piece-table\r\nseed=2024\r\niterations=5000\r\noperations_executed=5000\r\nstatus=PASS\r\n");
  EXPECT_EQ(RunPieceTableFuzz(0, -3, &b), 1);
  EXPECT_NE(b.find("\r\niterations=1\r\noperations_executed=1\r\n"), std::string::npos) << b;
  EXPECT_EQ(b.find("seed=0\r\n"), std::string::npos) << "a derived seed is shown";
}

TEST(PieceTableFuzzMode, HelpersStayInTheirRanges) {
  EXPECT_EQ(CodePointToUtf16(0x1F600), std::u16string(u"\U0001F600"));
  EXPECT_EQ(CodePointToUtf16(0xD800), std::u16string(1, char16_t(0xD800)));
  EXPECT_EQ(CodePointToUtf16(0x7FFFFFFF), std::u16string(u"\U0010FFFF"));
  EXPECT_EQ(CodePointToUtf16(-4), std::u16string(1, u'\0'));
  for (int i = 0; i < 500; ++i) {
    const int64_t p = FuzzPickPosition(10);
    EXPECT_TRUE(p >= -11 - 8 && p <= 10 + 1 + 10) << p;
    const int64_t len = FuzzPickDeleteLength(10);
    EXPECT_TRUE(len >= 1 && len <= 74) << len;
    const std::u16string t = FuzzRandomText(8);
    EXPECT_TRUE(!t.empty() && t.size() <= 16);
  }
  EXPECT_GE(FuzzPickPosition(0), -10);  // -1 - R(0 .. 1 + 8) at the least
}

}  // namespace
