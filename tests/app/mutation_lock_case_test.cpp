// Case 13 of the scripting validation suite with the program's own registrations: the command
// enable rule holds for the projection and locking states (13.A, 13.D), the sub-cases that need
// the script host and the bulk commands say they are not built, and a rule that blocks an
// unlocked state fails the case.
#include <gtest/gtest.h>

#include "app/program_slots.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"
#include "selfcheck/search/mutation_lock_case.h"
#include "shell/commands/command_services.h"

namespace {

class MutationLockCase : public ::testing::Test {
 protected:
  void SetUp() override {
    FillProgramSlots();
    G_ActiveTab = &tab_;
    s_ = CreateEditorSession(&tab_);
    tab_.activeSession = s_;
  }
  void TearDown() override {
    DestroyEditorSession(s_);
    G_ActiveTab = nullptr;
  }
  TabContext tab_;
  EditorSession* s_ = nullptr;
};

TEST_F(MutationLockCase, TheEnableRuleHoldsForEveryState) {
  std::string printed;
  int passed = 1;
  const std::string report = RunMutationLockCase(s_, &printed, &passed);
  EXPECT_EQ(passed, 1) << printed;
  EXPECT_EQ(report,
            "  sub_13_a=PASS (Unlocked states UI commands enabled)\r\n"
            "  sub_13_d=PASS (Locked states UI commands disabled)\r\n"
            "case_13_mutation_locks_matrix=PASS\r\n");
  EXPECT_NE(printed.find("  -> [13.H] not built:"), std::string::npos);
  EXPECT_EQ(TableModeOf(s_).JsonGridMode, 0);  // every state set back
  EXPECT_EQ(s_->source.readOnly, 0);
  EXPECT_EQ(TableModeOf(s_).CsvTableMode, 0);
}

TEST_F(MutationLockCase, ARuleThatBlocksAnUnlockedStateFailsTheCase) {
  // The side-by-side diff shown blocks cell edits, so the projection states no longer leave them on.
  Document_Core::G_DocumentHooks.isSideBySideDiffActive = [] { return 1; };
  std::string printed;
  int passed = 1;
  const std::string report = RunMutationLockCase(s_, &printed, &passed);
  EXPECT_EQ(passed, 0);
  EXPECT_NE(report.find("  sub_13_a=FAIL (Unlocked states UI commands blocked)\r\n"), std::string::npos);
  EXPECT_NE(report.find("case_13_mutation_locks_matrix=FAIL\r\n"), std::string::npos);
  FillProgramSlots();
}

}  // namespace
