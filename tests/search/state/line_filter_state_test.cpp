// The line filter's per-tab record: the core's question about a tab is answered from it (a tab
// without one answers as a tab without a filter, and gets none made), and a reset gives it its
// defaults in place.
#include "search/state/line_filter_state.h"

#include <gtest/gtest.h>

#include "core/document/session/line_filter_slots.h"
#include "core/work/background_op.h"
#include "tests/support/session_fixture.h"

namespace {

class LineFilterStateTest : public QuorvexTest::SessionFixture {
 protected:
  bool HasRecord() const { return LineFilterOf.Find(session_) != nullptr; }
};

TEST_F(LineFilterStateTest, ATabWithoutARecordAnswersAsATabWithoutAFilterAndGetsNoneMade) {
  ASSERT_NE(G_LineFilterSlots.filterOn, nullptr);  // filled when the library loaded
  EXPECT_EQ(IsSessionLineFiltered(session_), 0);
  EXPECT_EQ(CanScriptEditSession(session_), 1);
  EXPECT_FALSE(HasRecord());
}

TEST_F(LineFilterStateTest, AScriptMayNotEditAFilteredTab) {
  SessionLineFilter& f = LineFilterOf(session_);
  EXPECT_EQ(&LineFilterOf(static_cast<const EditorSession*>(session_)), &f);
  f.filterState[0] = 1;  // maps installed but the filter off: the text is editable
  EXPECT_EQ(CanScriptEditSession(session_), 1);
  f.filterAsYouType = 1;
  EXPECT_EQ(IsSessionLineFiltered(session_), 1);
  EXPECT_EQ(CanScriptEditSession(session_), 0);
}

TEST_F(LineFilterStateTest, AResetKeepsTheRecordWhereItIsWithItsDefaultValues) {
  SessionLineFilter& f = LineFilterOf(session_);
  f.filterAsYouType = 1;
  f.filterText = u"ERROR";
  f.filterRevision = 4;
  f.lineMap = {0, -1, 1};
  f.viewToDocument = {0, 2};
  f.visibleCount = 2;
  ResetEditorSession(session_);
  EXPECT_EQ(&LineFilterOf(session_), &f);
  EXPECT_EQ(f.filterAsYouType, 0);
  EXPECT_TRUE(f.filterText.empty());
  EXPECT_EQ(f.filterRevision, -1);
  EXPECT_EQ(f.builtAtRevision, -1);
  EXPECT_TRUE(f.lineMap.empty());
  EXPECT_TRUE(f.viewToDocument.empty());
  EXPECT_EQ(f.visibleCount, 0);
  EXPECT_EQ(IsSessionLineFiltered(session_), 0);
}

}  // namespace
