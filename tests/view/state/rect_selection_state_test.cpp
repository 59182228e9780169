// The rectangle selection's record where the core changes it: a recovered text and Document End
// collapse it at the caret, each on a text read from disk by the real loaders.
#include "view/state/rect_selection_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/document/crash_recovery.h"
#include "core/document/io/document_open.h"
#include "view/state/document_end.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_env.h"
#include "view/state/caret_state.h"

namespace {

class RectSelectionRecord : public QuorvexTest::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    G_ActiveTab = &tab_;
    tab_.activeSession = session_;
    dir_ = QuorvexTest::TestDir();
    path_ = dir_ + "/lines.txt";
    std::ofstream(path_, std::ios::binary) << "alpha\r\nbeta gamma\r\ndelta\r\nlast line";
  }
  // A rectangle being drawn with the mouse, from (0, 1) to (2, 4).
  void DrawRectangle() {
    SessionRectangleSelection& r = RectSelectionOf(session_);
    r.anchorLine = 0, r.anchorColumn = 1, r.activeLine = 2, r.activeColumn = 4;
    r.shown = 1;
    r.dragState = 1;
  }
  std::string dir_, path_;
};

TEST_F(RectSelectionRecord, ARecoveredTextStartsWithTheRectangleHiddenAtItsCaret) {
  DrawRectangle();
  ASSERT_EQ(RestoreRecoveryRecord(session_, path_, dir_ + "/document.txt", 1, 3, 0, 0), 1);
  const SessionRectangleSelection& r = RectSelectionOf(session_);
  EXPECT_EQ(r.shown, 0);
  EXPECT_EQ(r.dragState, 0);
  EXPECT_EQ((std::vector<int64_t>{r.anchorLine, r.anchorColumn, r.activeLine, r.activeColumn}),
            (std::vector<int64_t>{1, 3, 1, 3}));
}

TEST_F(RectSelectionRecord, DocumentEndPutsBothCornersAtTheNewCaret) {
  ASSERT_EQ(Document_Core::LoadDocumentFromPath(session_, path_), 1);
  DrawRectangle();
  MoveCaretToDocumentEnd(false);
  ASSERT_EQ(CaretOf(session_).caretLine, 3);
  ASSERT_EQ(CaretOf(session_).caretColumn, 9);
  const SessionRectangleSelection& r = RectSelectionOf(session_);
  EXPECT_EQ((std::vector<int64_t>{r.anchorLine, r.anchorColumn, r.activeLine, r.activeColumn}),
            (std::vector<int64_t>{3, 9, 3, 9}));
}

}  // namespace
