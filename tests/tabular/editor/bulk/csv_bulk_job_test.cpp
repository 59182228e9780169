// The bulk commands on a big document: a worker rewrites it, the step installs the result with
// its one undo step, and Esc or an edit meanwhile drops it.
#include "tabular/editor/bulk/csv_bulk_job.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/buffer/clipboard_slot.h"
#include "core/document/background/progress_status.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "platform/os/files/file_calls.h"
#include "tests/tabular/editor/bulk/bulk_fixture.h"
#include "view/editing/caret_editing.h"
#include "tabular/state/table_state.h"

namespace {

class BulkJobTest : public BulkTest::BulkFixture {
 protected:
  void SetUp() override {
    BulkFixture::SetUp();
    ClearBackgroundOpState();
    G_ActiveTab = &tab_;
  }
  void TearDown() override {
    FinishCsvBulkJobNow();
    ShutdownWorkers();
    ClearBackgroundOpState();
    G_ActiveTab = nullptr;
    G_StatusMessage.clear();
    BulkFixture::TearDown();
  }
  EditorSession* Big() {
    std::u16string text = u"id,region";
    for (int i = 1; i <= kCsvBulkBackgroundLines; ++i) text += u"\n" + N(i) + (i % 3 ? u",eu" : u",us");
    EditorSession* s = Table(text);
    TableModeOf(s).CsvDelimiter = u",";
    tab_.activeSession = s;
    return s;
  }
};

TEST_F(BulkJobTest, ABigDocumentIsRewrittenInTheBackground) {
  EditorSession* s = Big();
  const std::u16string before = Text(s);
  CsvBulkRequest r = CsvBulkRequestFor(s, kCsvBulkFill);
  r.column = 1;
  r.value = u"x";
  StartCsvBulkCommand(s, r);
  ASSERT_EQ(CsvBulkJobRunning(), 1);
  EXPECT_EQ(G_RunningBackgroundKind.load(), kOpCsvBulk);
  EXPECT_EQ(G_StatusMessage.rfind(u"CSV: Fill Column with Value ", 0), 0u);
  StartCsvBulkCommand(s, r);  // one at a time
  EXPECT_EQ(status_, u"CSV: Fill Column with Value: wait for the current bulk operation to finish.");
  FinishCsvBulkJobNow();
  EXPECT_EQ(CsvBulkJobRunning(), 0);
  EXPECT_EQ(Line(s, 3), u"3,x");
  EXPECT_EQ(s->stamp.modified, 1);
  EXPECT_EQ(G_RunningBackgroundKind.load(), kOpNone);
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(Text(s), before);
}

TEST_F(BulkJobTest, ACancelledOrOvertakenRunInstallsNothing) {
  EditorSession* s = Big();
  const std::u16string before = Text(s);
  StartCsvBulkCommand(s, CsvBulkRequestFor(s, kCsvBulkDeleteVisible));
  ASSERT_EQ(CsvBulkJobRunning(), 1);
  RequestBackgroundCancel(0);  // Esc
  FinishCsvBulkJobNow();
  EXPECT_EQ(Text(s), before);
  EXPECT_TRUE(s->text.undoList.empty());
  EXPECT_EQ(status_, u"CSV: Delete Visible Rows canceled.");
  EXPECT_TRUE(SnapshotFiles().empty());

  StartCsvBulkCommand(s, CsvBulkRequestFor(s, kCsvBulkDeleteHidden));  // nothing hidden: 0
  FinishCsvBulkJobNow();
  EXPECT_EQ(Text(s), before);

  InstallRowMap(s, {2, 4});
  StartCsvBulkCommand(s, CsvBulkRequestFor(s, kCsvBulkDeleteHidden));
  Document_Core::InsertText(s->text, 0, u"x");  // the user typed meanwhile
  FinishCsvBulkJobNow();
  EXPECT_EQ(Line(s, 0), u"xid,region");
  EXPECT_EQ(LineCount(s), kCsvBulkBackgroundLines + 1);
  EXPECT_EQ(status_, u"CSV: Delete Hidden Rows canceled: the document changed while it ran.");
  EXPECT_TRUE(SnapshotFiles().empty());
}

// The worker writes the snapshot of an edited text itself; a full disk there changes nothing.
TEST_F(BulkJobTest, AFullDiskOnTheWorkerLeavesTheDocumentAsItWas) {
  EditorSession* s = Big();
  const std::u16string before = Text(s);
  Platform_Files::SetFileFaultForTest(Platform_Files::kCallWrite, 1, ENOSPC);
  StartCsvBulkCommand(s, CsvBulkRequestFor(s, kCsvBulkDeleteVisible));
  FinishCsvBulkJobNow();
  Platform_Files::ClearFileFaultForTest();
  EXPECT_EQ(Text(s), before);
  EXPECT_TRUE(s->text.undoList.empty());
  EXPECT_EQ(status_, u"CSV: Delete Visible Rows failed: No space left on device.");
  EXPECT_TRUE(SnapshotFiles().empty());
}

// Copy Visible Rows and Extract Column read a big document's rows on a worker, in grid order.
TEST_F(BulkJobTest, CopyAndExtractReadTheRowsInTheBackground) {
  std::u16string clipboard;
  Document_Core::G_SetClipboardText = [&](std::u16string&& text) {
    clipboard = std::move(text);
    return true;
  };
  Document_Core::G_DocumentHooks.newSession = [this] {
    EditorSession* t = CreateEditorSession(&tab_);
    sessions_.push_back(t);
    return t;
  };
  EditorSession* s = Big();
  InstallRowMap(s, {kCsvBulkBackgroundLines, 3, 1});
  StartCsvCopyVisibleCommand(s);
  // Started on a worker; a worker that is already done by the start's own first step has
  // delivered the rows by then.
  EXPECT_TRUE(CsvBulkJobRunning() == 1 || !clipboard.empty());
  FinishCsvBulkJobNow();
  EXPECT_EQ(clipboard, u"id,region\n" + N(kCsvBulkBackgroundLines) + u",eu\n3,us\n1,eu\n");
  EXPECT_EQ(StartCsvExtractColumnCommand(s, 1), 1);
  FinishCsvBulkJobNow();
  EditorSession* tab = sessions_.back();
  ASSERT_NE(tab, s);
  EXPECT_EQ(Text(tab), u"region\neu\nus\neu");
  EXPECT_EQ(status_, u"CSV extract: column 2 opened in a new tab.");
  HideCsvColumn(s, 1, 1);
  EXPECT_EQ(StartCsvExtractColumnCommand(s, 1), 0);
  EXPECT_EQ(CsvBulkJobRunning(), 0);
  Document_Core::G_SetClipboardText = nullptr;
}

// Undo in the grid takes back a bulk step (and Redo puts it back); a plain edit stays refused there.
TEST_F(BulkJobTest, UndoInTheGridTakesBackABulkStep) {
  EditorSession* s = Table(u"id,v\n1,a\n2,b");
  tab_.activeSession = s;
  ASSERT_EQ(FillCsvColumnWithValue(s, 1, u"x"), 2);
  UndoEdit();
  EXPECT_EQ(Text(s), u"id,v\n1,a\n2,b");
  RedoEdit();
  EXPECT_EQ(Text(s), u"id,v\n1,x\n2,x");
  Document_Core::InsertText(s->text, 0, u"#");
  UndoEdit();
  EXPECT_EQ(Text(s), u"#id,v\n1,x\n2,x");
  EXPECT_EQ(status_, u"Undo: unavailable in CSV table mode.");
}

}  // namespace
