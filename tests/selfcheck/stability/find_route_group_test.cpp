// The find core route group on a fresh suite record, headless, with the program's own find
// hooks: every check holds and the group leaves what it promises; a finish hook that trusts the
// found flag without looking at the token is caught by the latest-wins check.
#include <gtest/gtest.h>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/find_hooks.h"
#include "core/work/background_op.h"
#include "search/editor/results/async_find.h"
#include "selfcheck/stability/find/find_route_checks.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "shell/startup/session_registry.h"
#include "tests/selfcheck/stability/suite_group_fixture.h"
#include "view/carets/selections.h"
#include "view/find/find_scope.h"
#include "search/state/line_filter_state.h"
#include "search/state/find_texts_state.h"
#include "view/state/caret_state.h"

namespace {

class FindRouteGroup : public QuorvexTest::SuiteGroupTest {
 protected:
  void TearDown() override {
    CancelAsyncFind();
    FinishAsyncFind(nullptr);
    ClearBackgroundOpState();
    G_FindScope = kFindInDocument;
    G_FindLineRangeFirst = G_FindLineRangeLast = 1;
    SuiteGroupTest::TearDown();
  }
};

TEST_F(FindRouteGroup, PassesAndLeavesTheLastFixture) {
  RunFindRouteChecks(run_);
  EXPECT_EQ(run_.failureText, "");
  EXPECT_EQ(run_.ok, 1);
  EXPECT_EQ(points_, std::vector<std::string>{"Point 14: Find core route sync"});
  EditorSession* s = run_.session;
  EXPECT_EQ(SessionManager::GetActiveSession(&tab_), s);
  EXPECT_EQ(Document_Core::GetText(s->text, 0, GetSessionTextLength(s)), u"INFO\nERROR one\nWARN\nERROR two");
  EXPECT_EQ(FindTextsOf(s).SearchText, u"ERROR");
  EXPECT_EQ(FindTextsOf(s).ReplaceText, u"X");
  EXPECT_EQ(LineFilterOf(s).filterAsYouType, 0);
  EXPECT_EQ(G_FindScope, kFindInDocument);
  EXPECT_EQ(G_AsyncFindState.active, 0);  // no background find left running
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
  EXPECT_EQ(TableModeOf(s).CsvTableMode, 0);  // the grid check put its fields back
}

TEST_F(FindRouteGroup, AFinishThatIgnoresTheTokenIsCaught) {
  G_FindHooks.finishAsyncFind = [](EditorSession* s) {
    const AsyncFindState planted = G_AsyncFindState;
    const int answer = FinishAsyncFind(s);
    if (planted.found && s)
      SetStreamSelection(planted.matchPosition, planted.matchPosition + int64_t(planted.needle.size()), s);
    return answer;
  };
  RunFindRouteChecks(run_);
  EXPECT_EQ(run_.ok, 0);
  EXPECT_EQ(run_.failureText, "Latest-wins test: stale async find finalize applied selection.\r\n");
  EXPECT_EQ(CaretOf(run_.session).hasStreamSelection, 0);  // the check cleared what the fault selected
}

}  // namespace
