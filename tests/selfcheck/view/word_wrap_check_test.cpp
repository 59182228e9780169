// The word-wrap self-check before any window: every case passes (the text area clamps to 1
// pixel), and the run puts back the wrap mode, the wrap width and the active session.
#include "selfcheck/view/word_wrap_check.h"

#include <gtest/gtest.h>

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"

namespace {

TEST(WordWrapCheck, PassesAndLeavesTheProgramAsItFoundIt) {
  TabContext tab;
  EditorSession* mine = CreateEditorSession(&tab);
  G_ActiveTab = &tab;
  tab.activeSession = mine;
  G_WordWrapMode = 3;
  G_WrapCharsColumn = 77;
  std::string report;
  EXPECT_EQ(RunWordWrapTests(&report), 1) << report;
  EXPECT_EQ(report.rfind("mode=test-word-wrap\r\n", 0), 0u);
  EXPECT_NE(report.find("\r\nstatus=PASS\r\n"), std::string::npos);
  EXPECT_EQ(report.find("details:"), std::string::npos);
  EXPECT_EQ(G_WordWrapMode, 3);
  EXPECT_EQ(G_WrapCharsColumn, 77);
  EXPECT_EQ(G_ActiveTab, &tab);
  EXPECT_EQ(tab.activeSession, mine);
  DestroyEditorSession(mine);
  G_ActiveTab = nullptr;
  G_WordWrapMode = 0;
  G_WrapCharsColumn = 120;
  // Without an active-tab record the check makes one of its own and takes it away again.
  EXPECT_EQ(RunWordWrapTests(nullptr), 1);
  EXPECT_EQ(G_ActiveTab, nullptr);
}

}  // namespace
