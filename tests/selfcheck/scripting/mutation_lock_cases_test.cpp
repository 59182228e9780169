// The mutation lock matrix: with the edit guards answered as at start-up every sub-case passes and
// the suite session is left empty; a lock that sticks (a side-by-side diff shown) fails the
// unlocked sub-cases and the suite.
#include "selfcheck/scripting/mutation_lock_cases.h"

#include <gtest/gtest.h>

#include "core/buffer/piece_table.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "scripting/callback_table.h"
#include "selfcheck/tabular/csv_bulk_bench.h"
#include "logs/state/live_tail_state.h"
#include "search/state/line_filter_state.h"

namespace {

// Swaps the process-wide hook table for the length of one test and owns the session that the
// matrix case runs on.
class MutationLockMatrix : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Document_Core::G_DocumentHooks;
    auto& hooks = Document_Core::G_DocumentHooks;
    // Reports grid view only when CsvTableMode and CsvGridView are both set; a null session yields
    // 0 before TableModeOf is reached.
    hooks.isCsvGridView = [](EditorSession* s) { return s && TableModeOf(s).CsvTableMode && TableModeOf(s).CsvGridView ? 1 : 0; };
    RegisterJsHostCallbacks();
    EnsureInPlaceRowMapSlots();
    session_ = new EditorSession;
    ResetEditorSession(session_);
  }
  void TearDown() override {
    FreeEditorSession(session_);
    // Undoes every hook changed by SetUp or the test body, so an override cannot leak into the
    // next test. It comes after the free, which therefore still runs under the test's hooks.
    Document_Core::G_DocumentHooks = saved_;
  }
  void Run() {
    // Starts at 1 so that a 0 afterwards can only come from the case itself.
    allPassed_ = 1;
    report_.clear();
    console_.clear();
    // Console lines get a bare \n here, while the report text carries its own \r\n, so the
    // expected strings differ in their endings.
    const auto print = [&](const std::string& line) { console_ += line + "\n"; };
    RunMutationLockMatrixCase(session_, print, &report_, &allPassed_);
  }

  Document_Core::DocumentHooks saved_;
  EditorSession* session_ = nullptr;
  std::string report_, console_;
  int64_t allPassed_ = 1;
};

TEST_F(MutationLockMatrix, EverySubCasePassesAndTheSessionIsLeftEmpty) {
  Run();
  EXPECT_EQ(allPassed_, 1) << console_ << report_;
  // Each prefix stops at the opening parenthesis, leaving the detail text unchecked.
  for (const char* sub : {"  sub_13_a=PASS (", "  sub_13_b=PASS (", "  sub_13_c=PASS (", "  sub_13_d=PASS (",
                          "  sub_13_e=PASS (", "  sub_13_f=PASS (", "  sub_13_g=PASS (", "  sub_13_h=PASS ("})
    EXPECT_NE(report_.find(sub), std::string::npos) << sub << "\n" << report_;
  EXPECT_TRUE(report_.ends_with("case_13_mutation_locks_matrix=PASS\r\n")) << report_;
  const std::string rule(80, '-');
  EXPECT_TRUE(console_.starts_with(rule)) << console_;
  // The match must begin at offset 80, so its leading \n is the one that ends the 80-dash rule.
  EXPECT_EQ(console_.find("\n Case 13: Mutation Locking State Matrix & Mode Combinations (P1-09)\n"), rule.size())
      << console_;
  // The session outlives Run until TearDown, so leftover text or modes are still visible here.
  EXPECT_EQ(Document_Core::GetLength(session_->text), 0);
  EXPECT_EQ(TableModeOf(session_).JsonGridMode, 0);
  EXPECT_EQ(LineFilterOf(session_).filterAsYouType, 0);
  EXPECT_EQ(LiveTailOf(session_).LiveTailEnabledState, 0);
}

TEST_F(MutationLockMatrix, ALockThatSticksFailsTheUnlockedSubCases) {
  // Must follow SetUp, which saved the original table, and precede Run.
  Document_Core::G_DocumentHooks.isSideBySideDiffActive = [] { return 1; };
  Run();
  EXPECT_EQ(allPassed_, 0);
  // 13_e still passes with the lock stuck, yet one failed sub-case is enough to turn the whole
  // case to FAIL.
  for (const char* line : {"  sub_13_a=FAIL (Unlocked states UI commands blocked)\r\n",
                           "  sub_13_b=FAIL (Unlocked states scripting mutations rejected)\r\n",
                           "  sub_13_c=FAIL (Unlocked states bulk operations rejected)\r\n",
                           "  sub_13_e=PASS (", "case_13_mutation_locks_matrix=FAIL\r\n"})
    EXPECT_NE(report_.find(line), std::string::npos) << line << "\n" << report_;
  EXPECT_NE(console_.find("  -> [13.A] FAIL: UI cell editing command unexpectedly blocked under unlocked state.\n"),
            std::string::npos)
      << console_;
}

}  // namespace
