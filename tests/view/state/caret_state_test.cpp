// The caret record and pane 0's first line and columns where the core places them: opening a file
// (whole or mapped), reopening it at its remembered position, a recovered text, an encoding-error
// jump and Document End, each on a CR LF text read from disk by the real loaders. Every case
// starts from the same scattered record, so a placement that moves a field it should leave, or
// leaves one it should move, shows in the whole record compared.
#include "view/state/caret_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/document/crash_recovery.h"
#include "core/document/io/document_open.h"
#include "core/document/large/large_file_session.h"
#include "core/document/recent_files.h"
#include "core/text/command_ids.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_env.h"
#include "view/state/document_end.h"
#include "view/state/pane_state.h"
#include "view/state/view_metrics.h"

namespace {

constexpr TextEncodingId kUtf8 = 1;

// The fields compared, in one line: caret line and column, blink, the stream selection's anchor,
// active end and flag, pane 0's first line, and both panes' first columns.
std::vector<int64_t> Record(EditorSession* s) {
  const SessionCaretState& c = CaretOf(s);
  const SessionPaneState& p = PaneStateOf(s);
  return {c.caretLine,  c.caretColumn,        c.blinkPhase,     c.selectionAnchor, c.selectionActive,
          c.hasStreamSelection, p.TopLineValue, p.firstColumnPane0, p.firstColumnPane1};
}

class CaretRecord : public QuorvexTest::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    G_ActiveTab = &tab_;
    tab_.activeSession = session_;
    Document_Core::G_FilePositions.clear();
    G_VisibleRows = 3;
    dir_ = QuorvexTest::TestDir();
    path_ = dir_ + "/lines.txt";
    // A byte that is not UTF-8 on line 2, column 3 (an encoding error the open records).
    std::ofstream(path_, std::ios::binary) << "alpha\r\nbeta gamma\r\nde\xFFlta\r\nlast line";
    other_ = dir_ + "/other.txt";
    std::ofstream(other_, std::ios::binary) << "one\r\ntwo\r\n";
  }
  void TearDown() override {
    Document_Core::G_FilePositions.clear();
    G_VisibleRows = 1;
    SessionFixture::TearDown();
  }
  // The record as a user leaves it: the caret inside line 2 with a stream selection, the view
  // scrolled down and right.
  void Scatter() {
    SessionCaretState& c = CaretOf(session_);
    c.caretLine = 2, c.caretColumn = 4, c.blinkPhase = 0;
    c.selectionAnchor = 3, c.selectionActive = 8, c.hasStreamSelection = 1;
    SessionPaneState& p = PaneStateOf(session_);
    p.TopLineValue = 2, p.firstColumnPane0 = 6, p.firstColumnPane1 = 2;
  }
  int64_t Pos(int64_t line, int64_t column) { return LineColToSessionPos(session_, line, column); }
  std::string dir_, path_, other_;
};

TEST_F(CaretRecord, EachPlacementOfTheCoreMovesWhatItNamesAndLeavesTheRest) {
  struct Case {
    const char* name;
    std::function<int()> run;
    std::function<std::vector<int64_t>()> expected;
  };
  const std::vector<Case> cases = {
      {"another whole file opened", [&] { return Document_Core::LoadDocumentFromPath(session_, other_); },
       [&] { return std::vector<int64_t>{0, 0, 1, 3, 8, 1, 0, 6, 2}; }},
      {"another file opened as a mapped large file", [&] { return OpenLargeFileInSession(session_, other_, 0); },
       [&] { return std::vector<int64_t>{0, 0, 1, 0, 0, 0, 0, 0, 0}; }},
      {"reopened at its remembered position",
       [&] {
         Document_Core::SaveFilePosition(session_, path_);
         if (!Document_Core::LoadDocumentFromPath(session_, other_)) return 0;
         return Document_Core::LoadDocumentFromPath(session_, path_);
       },
       [&] { return std::vector<int64_t>{2, 4, 1, 3, 8, 1, 2, 6, 0}; }},
      {"a recovered text",
       [&] { return RestoreRecoveryRecord(session_, path_, dir_ + "/document.txt", 1, 3, 2, 5); },
       [&] { return std::vector<int64_t>{1, 3, 1, Pos(1, 3), Pos(1, 3), 0, 2, 5, 0}; }},
      {"the next encoding error",
       [&] {
         ListEncodingErrors(session_, Cmd_NextEncodingError);
         return int(session_->encodingErrors.count);
       },
       [&] { return std::vector<int64_t>{2, 2, 0, 3, 8, 0, 1, 6, 2}; }},
      {"Document End, extending the selection",
       [&] {
         MoveCaretToDocumentEnd(true);
         return 1;
       },
       [&] { return std::vector<int64_t>{3, 9, 1, 3, Pos(3, 9), 1, 2, 6, 2}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read as UTF-8, so that the byte that is not is an encoding error.
    ASSERT_EQ(Document_Core::LoadDocumentFromPathWithEncoding(session_, path_, kUtf8), 1);
    Document_Core::G_FilePositions.clear();  // the open remembered where the last case left
    Scatter();
    ASSERT_GT(c.run(), 0);
    EXPECT_EQ(Record(session_), c.expected());
  }
}

// The core reads the placement back where it keeps it: the remembered position and the recovery
// record's meta both hold the caret, pane 0's first line and its first column.
TEST_F(CaretRecord, TheRememberedPositionIsTheCaretAndPaneZerosView) {
  ASSERT_EQ(Document_Core::LoadDocumentFromPath(session_, path_), 1);
  Scatter();
  Document_Core::SaveFilePosition(session_, path_);
  const Document_Core::FilePositionMemo& m = Document_Core::G_FilePositions.at(Document_Core::FilePositionKey(path_));
  EXPECT_EQ((std::vector<int64_t>{m.caretLine, m.caretColumn, m.topLine, m.firstColumn}),
            (std::vector<int64_t>{2, 4, 2, 6}));
  EXPECT_NE(DebugDump(*session_).find(" caret=2:4 "), std::string::npos) << DebugDump(*session_);
}

}  // namespace
