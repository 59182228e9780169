// Opening a mapped large file into a session, the open road's routing to it for files of 1 GiB
// and more, the indexing events, and Document End waiting for the index.
#include "core/document/large/large_file_session.h"
#include "view/state/document_end.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "core/work/background_op.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/background/progress_status.h"
#include "core/document/recent_files.h"
#include "core/document/background/worker_events.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"
#include "view/state/caret_state.h"

namespace {

using namespace Document_Core;

// Holds the indexing thread before its first step until the test lets it go.
std::mutex g_gateMutex;
std::condition_variable g_gateOpened;
bool g_gateOpen = true;
void WaitAtGate(MappedLineIndex&) {
  std::unique_lock<std::mutex> lock(g_gateMutex);
  g_gateOpened.wait(lock, [] { return g_gateOpen; });
}
void SetGate(bool open) {
  {
    std::lock_guard<std::mutex> lock(g_gateMutex);
    g_gateOpen = open;
  }
  g_gateOpened.notify_all();
}

// `head`, then zero bytes (sparse) up to `size`, ending in "\nlast".
void MakeSparseLog(const std::string& path, const std::string& head, int64_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
  ASSERT_EQ(pwrite(fd, "\nlast", 5, size - 5), 5);
  close(fd);
}

class LargeFileOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    G_IndexingStepHook = WaitAtGate;
    G_FilePositions.clear();
    G_StatusMessage.clear();
    DiscardHeadlessWorkerEvents();
    s_ = CreateEditorSession(&tab_);
    tab_.activeSession = s_;
    G_ActiveTab = &tab_;
  }
  void TearDown() override {
    SetGate(true);
    DestroyEditorSession(s_);
    DiscardHeadlessWorkerEvents();
    G_IndexingStepHook = nullptr;
    G_ActiveTab = nullptr;
  }
  std::string Path(const std::string& name) { return QuorvexTest::TempDir() + "/" + name; }
  bool IndexComplete() {
    std::lock_guard<std::mutex> lock(*s_->largeIndex.mutex);
    return s_->largeIndex.complete != 0;
  }
  // Hands the queued events to the handler until the thread's last event has been handled.
  void DispatchUntilIndexingEnds() {
    while (s_->largeIndex.indexingThread) {
      DispatchPendingEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  TabContext tab_;
  EditorSession* s_ = nullptr;
};

TEST_F(LargeFileOpen, AGigabyteFileOpensMappedAndDocumentEndWaitsForTheIndex) {
  // Text at the start, then a sparse gigabyte, then a last line.
  const std::string path = Path("huge.log");
  MakeSparseLog(path, "first line\r\nsecond line\n", (int64_t(1) << 30) + 4096);
  SetGate(false);
  ASSERT_EQ(OpenPathUsingCurrentPreferences(s_, path), 1);
  // The open returned with the thread held before its first step: the index is incomplete and
  // the first lines read at once through the lazy scan.
  EXPECT_EQ(IsMappedLargeFile(s_), 1);
  EXPECT_FALSE(IndexComplete());
  EXPECT_NE(s_->largeIndex.indexingThread, nullptr);
  EXPECT_EQ(GetSessionLine(s_, 0), u"first line");
  EXPECT_EQ(GetSessionLine(s_, 1), u"second line");
  EXPECT_EQ(s_->path, path);
  EXPECT_EQ(s_->encoding.decodedEncoding, 1);
  EXPECT_EQ(s_->encoding.hadByteOrderMark, 0);
  {
    int64_t found;
    {
      std::lock_guard<std::mutex> lock(*s_->largeIndex.mutex);
      found = s_->largeIndex.lineStartCount;
    }
    EXPECT_GE(GetSessionLineCount(s_), found);
  }

  // Document End before the index is complete: it waits, saying so.
  MoveCaretToDocumentEnd(false);
  EXPECT_EQ(CaretOf(s_).goToEndWhenIndexed, 1);
  EXPECT_EQ(G_StatusMessage, u"Indexing file... 0%");
  EXPECT_EQ(CaretOf(s_).caretLine, 0);

  SetGate(true);
  DispatchUntilIndexingEnds();
  EXPECT_TRUE(IndexComplete());
  EXPECT_EQ(CaretOf(s_).goToEndWhenIndexed, 0);
  EXPECT_EQ(G_StatusMessage, u"");  // the done event cleared the progress text
  EXPECT_EQ(GetSessionLineCount(s_), 4);
  EXPECT_EQ(CaretOf(s_).caretLine, 3);
  EXPECT_EQ(CaretOf(s_).caretColumn, 4);
  EXPECT_EQ(GetSessionLine(s_, 3), u"last");
  EXPECT_EQ(CaretOf(s_).hasStreamSelection, 0);
}

TEST_F(LargeFileOpen, DocumentEndOfAnotherTabIsNotMovedWhenItsIndexCompletes) {
  // Larger than the first synchronous scan of the line count estimate.
  const std::string path = Path("other.log");
  MakeSparseLog(path, "a\nb\n", 4 << 20);
  SetGate(false);
  ASSERT_EQ(OpenLargeFileInSession(s_, path, 0), 1);
  MoveCaretToDocumentEnd(true);
  EXPECT_EQ(CaretOf(s_).goToEndWhenIndexed, 1);
  EditorSession* other = CreateEditorSession(&tab_);
  tab_.activeSession = other;
  SetGate(true);
  DispatchUntilIndexingEnds();
  EXPECT_EQ(CaretOf(s_).goToEndWhenIndexed, 0);
  EXPECT_EQ(CaretOf(s_).caretLine, 0);
  tab_.activeSession = s_;
  DestroyEditorSession(other);
}

TEST_F(LargeFileOpen, ByteOrderMarkRememberedPositionAndExtendingDocumentEnd) {
  const std::string path = Path("bom.txt");
  QuorvexTest::WriteBytes(path, "\xEF\xBB\xBFone\ntwo\nthree");
  G_FilePositions[FilePositionKey(path)] = FilePositionMemo{1, 2, 1, 0};
  ASSERT_EQ(OpenLargeFileInSession(s_, path, 0), 1);
  DispatchUntilIndexingEnds();
  EXPECT_EQ(s_->largeIndex.textStart, 3);
  EXPECT_EQ(s_->encoding.hadByteOrderMark, 1);
  EXPECT_EQ(s_->encoding.writeUtf8Bom, 1);
  EXPECT_EQ(GetSessionTextLength(s_), 13);
  EXPECT_EQ(GetSessionLine(s_, 0), u"one");
  EXPECT_EQ(CaretOf(s_).caretLine, 1);
  EXPECT_EQ(CaretOf(s_).caretColumn, 2);
  EXPECT_EQ(GetRecentFilesText().substr(0, path.size()), path);

  // The index is complete: Document End moves at once and extends from the old caret.
  MoveCaretToDocumentEnd(true);
  EXPECT_EQ(CaretOf(s_).caretLine, 2);
  EXPECT_EQ(CaretOf(s_).caretColumn, 5);
  EXPECT_EQ(CaretOf(s_).selectionAnchor, 6);
  EXPECT_EQ(CaretOf(s_).selectionActive, 13);
  EXPECT_EQ(CaretOf(s_).hasStreamSelection, 1);
  MoveCaretToDocumentEnd(false);
  EXPECT_EQ(CaretOf(s_).hasStreamSelection, 0);
  EXPECT_EQ(CaretOf(s_).selectionAnchor, 13);
}

TEST_F(LargeFileOpen, RefusalsLeaveTheSessionsDocument) {
  const std::string kept = Path("kept.txt");
  QuorvexTest::WriteBytes(kept, "kept\n");
  ASSERT_EQ(LoadDocumentFromPath(s_, kept), 1);
  EXPECT_EQ(OpenLargeFileInSession(nullptr, kept, 0), 0);
  EXPECT_EQ(OpenLargeFileInSession(s_, "", 0), 0);
  EXPECT_EQ(OpenLargeFileInSession(s_, Path("missing.log"), 0), 0);
  EXPECT_EQ(IsMappedLargeFile(s_), 0);
  EXPECT_EQ(s_->path, kept);
  EXPECT_EQ(GetSessionLine(s_, 0), u"kept");
}

}  // namespace
