// The session group on a fresh suite record, headless, with the program's own session manager,
// hit-test and context menu: every check holds and the probes are gone again. Planted faults each
// give their own sentence: a close that activates the tab before the closed one, a hit-test that
// counts the CSV header row as selected, and a context menu that offers Paste in Live Tail.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/recent_files.h"
#include "core/work/background_op.h"
#include "selfcheck/stability/sessions/session_checks.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "shell/startup/session_registry.h"
#include "tests/selfcheck/stability/suite_group_fixture.h"
#include "view/carets/pointer_selection.h"
#include "view/carets/selections.h"
#include "view/wiring/view_settings.h"
#include "logs/state/live_tail_state.h"

namespace {

class SessionGroup : public QuorvexTest::SuiteGroupTest {
 protected:
  void SetUp() override {
    Document_Core::G_FilePositions.clear();
    SuiteGroupTest::SetUp();
  }
  void TearDown() override {
    SuiteGroupTest::TearDown();
    Document_Core::G_FilePositions.clear();
  }
};

TEST_F(SessionGroup, PassesAndLeavesOnlyTheTestSession) {
  RunSessionChecks(run_);
  EXPECT_EQ(run_.failureText, "");
  EXPECT_EQ(run_.ok, 1);
  EXPECT_EQ(points_, (std::vector<std::string>{"Point 15k: Session lifecycle",
                                               "Point 15k: Right-click Selection Hit-Testing",
                                               "Point 15l: Context Menu States & Read-Only Lock",
                                               "Point 15l: Cursor restore"}));
  EXPECT_EQ(G_SessionList, std::vector<EditorSession*>{run_.session});
  EXPECT_EQ(SessionManager::GetActiveSession(&tab_), run_.session);
  // File A is loaded; both files keep a stored position, A's at the caret the check set.
  EXPECT_EQ(std::filesystem::path(run_.session->path).filename(), "cursor_restore_a.txt");
  EXPECT_EQ(GetSessionLineCount(run_.session), 201);
  const auto a = Document_Core::G_FilePositions.find(Document_Core::FilePositionKey(run_.Path("cursor_restore_a.txt")));
  ASSERT_NE(a, Document_Core::G_FilePositions.end());
  EXPECT_EQ(a->second.caretLine, 120);
  EXPECT_EQ(Document_Core::G_FilePositions.count(Document_Core::FilePositionKey(run_.Path("cursor_restore_b.txt"))), 1u);
  EXPECT_EQ(TableModeOf(run_.session).CsvTableMode + TableModeOf(run_.session).JsonGridMode + run_.session->source.readOnly, 0);
}

// New tabs open before the last one, so that a tab follows the closed probe C; the faulty close
// then activates the tab before C instead of the one after it.
TEST_F(SessionGroup, ACloseThatActivatesThePreviousTabIsCaught) {
  G_SessionManagerHooks.newSession = [](TabContext* tab) {
    EditorSession* s = CreateEditorSession(tab);
    std::rotate(G_SessionList.end() - 2, G_SessionList.end() - 1, G_SessionList.end());
    return s;
  };
  const auto close = G_SessionManagerHooks.closeSessionAtIndex;
  G_SessionManagerHooks.closeSessionAtIndex = [close](TabContext* tab, int64_t index) {
    const bool active = index >= 0 && index < GetSessionCount() && GetSessionAt(index) == tab->activeSession;
    const int closed = close(tab, index);
    if (closed && active && index > 0) SessionManager::ActivateTabIndex(tab, index - 1);
    return closed;
  };
  RunSessionChecks(run_);
  EXPECT_EQ(run_.failureText, "Session lifecycle: active close selected unexpected next session.\r\n");
}

int HeaderCountsAsSelected(EditorSession* s, int64_t x, int64_t y) {
  if (TableModeOf(s).CsvTableMode && y < G_LineHeight) return 1;
  return IsPointInsideSelection(s, x, y);
}

void PasteInLiveTail(EditorSession* s, ContextMenuItemStates* m) {
  GetContextMenuItemStates(s, m);
  if (LiveTailOf(s).LiveTailEnabledState) m->paste = 1;
}

int AnswersTwoOutside(EditorSession* s, int64_t x, int64_t y) { return IsPointInsideSelection(s, x, y) ? 1 : 2; }

TEST_F(SessionGroup, PlantedViewFaultsGiveTheirSentences) {
  const struct {
    SessionCheckCalls calls;
    const char* failure;
  } cases[] = {
      {{HeaderCountsAsSelected, GetContextMenuItemStates},
       "IsPointInsideSelection returned #True for CSV header row (should be False).\r\n"},
      {{IsPointInsideSelection, PasteInLiveTail},
       "GetContextMenuItemStates: LiveTailEnabledState failed to lock Cut/Delete/Paste.\r\n"},
      // Any answer but 0 counts as inside, not only 1.
      {{AnswersTwoOutside, GetContextMenuItemStates},
       "IsPointInsideSelection returned #True for point outside linear selection (same row).\r\n"
       "IsPointInsideSelection returned #True for point on different unselected row.\r\n"
       "IsPointInsideSelection returned #True for point outside rectangular selection.\r\n"
       "IsPointInsideSelection returned #True for point on unselected CSV row.\r\n"
       "IsPointInsideSelection returned #True for CSV header row (should be False).\r\n"},
  };
  for (const auto& c : cases) {
    StabilitySuiteRun run;
    run.tab = run_.tab;
    run.session = run_.session;
    run.scratchFolder = run_.scratchFolder;
    RunSessionChecksWith(run, c.calls);
    EXPECT_EQ(run.failureText, c.failure);
  }
}

}  // namespace
