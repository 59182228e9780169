// The in-place cell editor: opening, commit into the line (quoting, padding, undo), cancel, key
// moves, the chunk-editing rule and the editor's geometry.
#include "tabular/editor/grid/csv_cell_edit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "core/buffer/undo/undo_history.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/background/progress_status.h"
#include "tabular/editor/grid/csv_edit_geometry.h"
#include "tests/support/test_env.h"
#include "tests/tabular/editor/grid/editor_grid_fixture.h"
#include "tabular/state/table_state.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"
#include "view/state/view_metrics.h"

namespace {

// Runs the cell editor against a fake text control, so no window is needed. The control's
// callbacks keep each open field's text in fields_ under a handle, and the session's
// CsvEditGadgetID says which entry is current. A test opens the editor, overwrites that entry as
// if the user had typed, then commits or cancels and checks the line, the undo list or the
// recorded chunks. The callbacks capture this, so TearDown resets the control.
class CsvCellEdit : public GridTest::EditorGridFixture {
 protected:
  void SetUp() override {
    EditorGridFixture::SetUp();
    TextArea(900);
    G_StatusMessage.clear();
    CsvCellEditorControl& c = G_CsvCellEditorControl;
    c.open = [this](EditorSession*, int64_t x, int64_t y, int64_t w, int64_t h, const std::u16string& text, int64_t,
                    int64_t) {
      // Handles start at 1 and are not reused within a test, so a reopened editor cannot be
      // confused with a closed one.
      fields_[++next_] = text;
      rect_[0] = x, rect_[1] = y, rect_[2] = w, rect_[3] = h;
      return next_;
    };
    c.text = [this](int64_t g) { return fields_[g]; };
    c.setText = [this](int64_t g, const std::u16string& t) { fields_[g] = t; };
    c.close = [this](int64_t g) { fields_.erase(g); };
    c.exists = [this](int64_t g) { return fields_.count(g) ? 1 : 0; };
  }
  void TearDown() override {
    G_CsvCellEditorControl = CsvCellEditorControl{};
    G_StatusMessage.clear();
    EditorGridFixture::TearDown();
  }
  // Opens the editor on the cell and commits `value`.
  void Edit(EditorSession* s, int64_t row, int64_t position, const std::u16string& value) {
    // The column argument is a display position, which differs from the document column once
    // columns are hidden. A failed ASSERT leaves only this helper, and the calling test runs on.
    StartCsvCellEdit(s, row, position);
    ASSERT_TRUE(TableModeOf(s).CsvEditModeActive);
    fields_[TableModeOf(s).CsvEditGadgetID] = value;
    CommitCsvCellEdit(s);
    EXPECT_FALSE(TableModeOf(s).CsvEditModeActive);
  }
  // Call it only while an editor is open: indexing the map with an unknown handle would insert an
  // empty field, and exists would then report it.
  std::u16string Editor(EditorSession* s) { return fields_[TableModeOf(s).CsvEditGadgetID]; }

  std::map<int64_t, std::u16string> fields_;
  int64_t next_ = 0;
  int64_t rect_[4] = {0, 0, 0, 0};
};

TEST_F(CsvCellEdit, OpensWithTheCellTextAndCancelsWithoutWriting) {
  EditorSession* s = Table(u"id,name,score\n101,Alice,95\n102,Bob,88");
  StartCsvCellEdit(s, 1, 1);
  ASSERT_TRUE(TableModeOf(s).CsvEditModeActive);
  EXPECT_EQ(TableModeOf(s).CsvEditOriginalText, u"Alice");
  EXPECT_EQ(Editor(s), u"Alice");
  EXPECT_EQ(rect_[1], 16);  // row 1 under the header
  StartCsvCellEdit(s, 2, 2);  // a second open is ignored
  EXPECT_EQ(TableModeOf(s).CsvEditRow, 1);
  fields_[TableModeOf(s).CsvEditGadgetID] = u"changed";
  CancelCsvCellEdit(s);
  EXPECT_FALSE(TableModeOf(s).CsvEditModeActive);
  // An empty map shows that the cancel closed the control and did not merely clear the mode flag.
  EXPECT_TRUE(fields_.empty());
  EXPECT_EQ(GetSessionLine(s, 1), u"101,Alice,95");
  CancelCsvCellEdit(s);  // safe without an editor
  CommitCsvCellEdit(s);
}

TEST_F(CsvCellEdit, CommitWritesAQuotedFieldAsOneUndoStep) {
  struct Case {
    const char16_t* line;
    int64_t column;
    const char16_t* value;
    const char16_t* expected;
  };
  // Column 4 of a three-field line is padded with one empty field, giving 1,2,3,,x. The last two
  // cases show that untouched fields are written anew as well: b"c gains quotes and the stored "2"
  // loses them.
  const Case cases[] = {
      {u"1,2,3", 1, u"a,b", u"1,\"a,b\",3"},
      {u"1,2,3", 1, u"say \"hi\"", u"1,\"say \"\"hi\"\"\",3"},
      {u"1,2,3", 4, u"x", u"1,2,3,,x"},
      {u"a,b\"c,d", 2, u"z", u"a,\"b\"\"c\",z"},
      {u"1,\"2\",3", 0, u"9", u"9,2,3"},
  };
  for (const Case& c : cases) {
    EditorSession* s = Table(std::u16string(u"h0,h1,h2,h3,h4\n") + c.line);
    Edit(s, 1, c.column, c.value);
    EXPECT_EQ(GetSessionLine(s, 1), c.expected);
    EXPECT_EQ(s->stamp.modified, 1);
    // A single undo must bring back the exact old line, including the quoting that the commit
    // changed in other fields.
    Document_Core::Undo(s->text);
    EXPECT_EQ(GetSessionLine(s, 1), c.line);
  }
}

TEST_F(CsvCellEdit, TheSameTextLeavesTheDocumentAlone) {
  EditorSession* s = Table(u"a,b\n1,2");
  // Taken before the edit, because the count after loading need not be zero.
  const size_t undoSteps = s->text.undoList.size();
  StartCsvCellEdit(s, 1, 1);
  fields_[TableModeOf(s).CsvEditGadgetID] = u"\n2\r";  // line breaks go before the comparison
  CommitCsvCellEdit(s);
  EXPECT_EQ(GetSessionLine(s, 1), u"1,2");
  EXPECT_EQ(s->stamp.modified, 0);
  EXPECT_EQ(s->text.undoList.size(), undoSteps);
}

TEST_F(CsvCellEdit, EditsFollowTheColumnLayout) {
  EditorSession* s = Table(u"id,name,score\n101,Alice,95");
  // Hiding column 0 leaves columns 1 and 2 visible, so position 0 has to be mapped to document
  // column 1 before the write.
  HideCsvColumn(s, 0, 1);
  RebuildCsvVisibleColumns(s);
  Edit(s, 1, 0, u"AliceHidden");  // display position 0 is the name column now
  EXPECT_EQ(GetSessionLine(s, 1), u"101,AliceHidden,95");
}

TEST_F(CsvCellEdit, KeyMovesReopenTheEditorOnTheNextCell) {
  EditorSession* s = Table(u"a,b,c\n1,2,3\n4,5,6");
  StartCsvCellEdit(s, 1, 2);
  // The move opens an editor itself and a second open is ignored, so the current one is committed
  // first. The text is unchanged, so nothing is written.
  CommitCsvCellEdit(s);
  // The last argument is the direction: 0 down, 1 next, 2 previous, 3 up.
  CsvGridMoveCellCursor(s, 1, 2, 1);  // Tab on the last column: the next row's first column
  EXPECT_TRUE(TableModeOf(s).CsvEditModeActive);
  EXPECT_EQ(TableModeOf(s).CsvEditRow, 2);
  EXPECT_EQ(TableModeOf(s).CsvEditColumn, 0);
  EXPECT_EQ(Editor(s), u"4");
  CommitCsvCellEdit(s);
  CsvGridMoveCellCursor(s, 2, 0, 0);  // down at the last line: nothing opens
  EXPECT_FALSE(TableModeOf(s).CsvEditModeActive);
  CsvGridMoveCellCursor(s, 0, 0, 2);  // Shift+Tab on row 0's first column
  EXPECT_FALSE(TableModeOf(s).CsvEditModeActive);
  EXPECT_EQ(TableModeOf(s).CsvCursorRow, 0);
  CsvGridMoveCellCursor(s, 2, 0, 2);  // previous: the row above's last column
  EXPECT_EQ(TableModeOf(s).CsvEditRow, 1);
  EXPECT_EQ(TableModeOf(s).CsvEditColumn, 2);
  CommitCsvCellEdit(s);
  CsvGridMoveCellCursor(s, 1, 2, 3);  // up
  EXPECT_EQ(TableModeOf(s).CsvEditRow, 0);
  EXPECT_EQ(Editor(s), u"c");
  // The text caret follows the cell cursor to the row being edited.
  EXPECT_EQ(CaretOf(s).caretLine, 0);
}

TEST_F(CsvCellEdit, ChunkEditingTakesOnlySameLengthLines) {
  EditorSession* s = Table(u"h1,h2,h3,h4\n1,abc,xyz,99");
  s->largeFile.largeFileMode = 1;
  s->largeFile.chunkEditingAllowed = 1;
  // Lengths are compared for the whole line in bytes: 1,abc,xyz,99 has 12 and 1,ab,xyz,99 has 11.
  // The edit is turned down with a status message, yet the editor still closes, as Edit expects.
  Edit(s, 1, 1, u"ab");
  EXPECT_EQ(G_StatusMessage, u"Chunk edit rejected: same-length replacement required (old: 12B, new: 11B).");
  EXPECT_TRUE(s->largeFile.chunks.empty());
  EXPECT_EQ(GetSessionLine(s, 1), u"1,abc,xyz,99");
  // Again 12 bytes, so the change is recorded as a chunk holding the new line.
  Edit(s, 1, 1, u"abd");
  ASSERT_EQ(s->largeFile.chunks.size(), 1u);
  EXPECT_EQ(std::string(s->largeFile.chunks[0].after.begin(), s->largeFile.chunks[0].after.end()), "1,abd,xyz,99");
  s->largeFile.chunkEditingAllowed = 0;  // a large file without chunk editing opens no editor
  StartCsvCellEdit(s, 1, 1);
  EXPECT_FALSE(TableModeOf(s).CsvEditModeActive);
}

TEST_F(CsvCellEdit, ChunkEditsOfAMappedFileShowBeforeSaving) {
  const std::string path = QuorvexTest::TestDir() + "/chunks.csv";
  // The two-byte é makes byte and character counts differ. The literal is split before the f
  // because f is a hex digit and would otherwise be read as part of the escape.
  const std::string bytes = "h1,h2,h3,h4\r\n1,abc,xyz,99\r\n2,d\xc3\xa9" "f,uvw,98\r\n";
  std::ofstream(path, std::ios::binary) << bytes;
  EditorSession* s = Plain(u"");
  s->largeFile.largeFileMode = 1;
  s->largeFile.chunkEditingAllowed = 1;
  ASSERT_EQ(LargeFile_Buffer::Open(s->largeIndex, path), 1);
  // Table mode is switched on by hand after the file is open, and the visible columns are then
  // rebuilt so that Edit can map its positions.
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvGridView = 1;
  RebuildCsvVisibleColumns(s);
  Edit(s, 1, 1, u"abd");
  EXPECT_EQ(GetSessionLine(s, 1), u"1,abd,xyz,99");
  EXPECT_EQ(GetSessionLine(s, 2), u"2,d\u00e9f,uvw,98");
  Edit(s, 1, 2, u"XYZ");  // a second edit of the line builds on the first
  // è also takes two bytes in UTF-8, so the line keeps its length and the edit is accepted.
  Edit(s, 2, 1, u"d\u00e8f");
  EXPECT_EQ(GetSessionLine(s, 1), u"1,abd,XYZ,99");
  EXPECT_EQ(GetSessionLine(s, 2), u"2,d\u00e8f,uvw,98");
  // Three edits give two chunks, since both edits of row 1 share one. That chunk keeps the line as
  // it is on disk in before and the latest text in after.
  ASSERT_EQ(s->largeFile.chunks.size(), 2u);
  const WalChunk& first = s->largeFile.chunks[0];
  EXPECT_EQ(std::string(first.before.begin(), first.before.end()), "1,abc,xyz,99");
  EXPECT_EQ(std::string(first.after.begin(), first.after.end()), "1,abd,XYZ,99");
  // The header's 11 bytes and its CRLF put row 1 at byte 13.
  EXPECT_EQ(first.offset, 13);
  std::ostringstream onDisk;
  onDisk << std::ifstream(path, std::ios::binary).rdbuf();
  EXPECT_EQ(onDisk.str(), bytes);  // the file changes only when saved
  LargeFile_Buffer::Close(s->largeIndex);
}

TEST_F(CsvCellEdit, ScrollingARowIntoViewForEditing) {
  std::u16string text = u"h";
  for (int i = 1; i < 100; ++i) text += u"\n" + std::u16string(1, char16_t(u'a' + i % 26));
  EditorSession* s = Table(text);
  G_VisibleRows = 10;
  // The frozen header covers the pane's top row, so with row 20 on top that row is hidden. A top
  // of 19 moves it just below the header.
  PaneStateOf(s).TopLineValue = 20;
  EnsureGridRowVisibleForEdit(s, 20);  // under the frozen header: up one row
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 19);
  EnsureGridRowVisibleForEdit(s, 0);  // the header never scrolls the pane
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 19);
  // Ten rows from 19 end at row 28, which counts as partly drawn; a top of 20 brings it in fully.
  EnsureGridRowVisibleForEdit(s, 28);  // the last, partly drawn row: up one
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 20);
  EnsureGridRowVisibleForEdit(s, 25);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 20);
}

TEST_F(CsvCellEdit, CellRectanglesAreCutOrRefused) {
  EditorSession* s = Table(u"a,b,c,d,e,f,g,h\n1,2,3,4,5,6,7,8");
  int64_t x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(GetCsvCellRect(s, 1, 0, &x, &y, &w, &h), 1);
  EXPECT_EQ(x, 60);  // right of the gutter
  EXPECT_EQ(y, 16);
  EXPECT_EQ(w, 144);
  EXPECT_EQ(h, 16);
  TextArea(300);  // the canvas is 362 wide: column 2 starts at 348 and is cut
  // Columns are 144 wide and start after the gutter of 60, so column 2 begins at 60 + 288 = 348
  // and only 14 pixels of it remain.
  ASSERT_EQ(GetCsvCellRect(s, 1, 2, &x, &y, &w, &h), 1);
  EXPECT_EQ(w, 362 - x);
  EXPECT_EQ(GetCsvCellRect(s, 1, 4, &x, &y, &w, &h), 0);  // wholly to the right
  TableModeOf(s).CsvScrollColumn = 2;                           // column 0 lies under the gutter
  EXPECT_EQ(GetCsvCellRect(s, 1, 0, &x, &y, &w, &h), 0);
  TableModeOf(s).CsvScrollColumn = 0;
  // Row 1 covers pixels 16 to 32 and the canvas ends at 20. A cell cut at the right edge is
  // narrowed, but one cut at the bottom is refused.
  G_ViewWindowSlots.editorCanvasHeight = [] { return int64_t(20); };  // row 1 is cut at the bottom
  EXPECT_EQ(GetCsvCellRect(s, 1, 0, &x, &y, &w, &h), 0);
}

}  // namespace
