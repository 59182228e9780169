// The overview rail and menu dispatch groups on a fresh suite record, headless: both pass on the
// program's own rail and command route, and leave the state they promise (no results or hunks,
// wrap off, the find scope over the whole document); a rail that keeps its marks under wrap is caught.
#include <gtest/gtest.h>

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "search/diff/diff_hunks.h"
#include "search/editor/find/find_options.h"
#include "selfcheck/stability/overview_menu_checks.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "shell/startup/session_registry.h"
#include "tests/selfcheck/stability/suite_group_fixture.h"
#include "view/find/find_scope.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_slots.h"

namespace {

class OverviewMenuGroups : public QuorvexTest::SuiteGroupTest {
 protected:
  void TearDown() override {
    SuiteGroupTest::TearDown();
    ClearDiffHunks();
    G_DiffPathA.clear();
    G_DiffPathB.clear();
    G_FindBarVisible = 0;
    G_WordWrapMode = 0;
    G_FindScope = kFindInDocument;
    G_FindLineRangeFirst = G_FindLineRangeLast = 1;
  }
};

TEST_F(OverviewMenuGroups, PassAndLeaveTheirState) {
  RunScrollOverviewChecks(run_);
  EXPECT_EQ(run_.failureText, "");
  EXPECT_EQ(run_.scrollbarOverviewFlag, 1);
  EXPECT_EQ(GetSessionLineCount(run_.session), 240);
  EXPECT_EQ(G_SessionList.size(), 1u);  // the second tab is gone
  const OverviewRailCounts after = CountOverviewRailMarkers();
  EXPECT_EQ(after.search + after.diff + after.activeDiff + after.progress, 0);

  RunMenuDispatchChecks(run_);
  EXPECT_EQ(run_.failureText, "");
  EXPECT_EQ(G_WordWrapMode, 0);
  EXPECT_EQ(G_FindScope, kFindInDocument);
  EXPECT_EQ(G_FindLineRangeFirst, 1);
}

// A scroll bar refresh that leaves the rail alone while wrap is on keeps its marks under wrap.
TEST_F(OverviewMenuGroups, ARailThatKeepsItsMarksUnderWrapIsCaught) {
  const auto refresh = G_ViewWindowSlots.updateScrollBars;
  ASSERT_TRUE(refresh);
  G_ViewWindowSlots.updateScrollBars = [refresh](EditorSession* s, int force) {
    if (G_WordWrapMode == 0) refresh(s, force);
  };
  RunScrollOverviewChecks(run_);
  EXPECT_EQ(run_.scrollbarOverviewFlag, 0);
  EXPECT_EQ(run_.failureText, "Overview rail wrap-mode invalidation did not clear buckets.\r\n");
}

}  // namespace
