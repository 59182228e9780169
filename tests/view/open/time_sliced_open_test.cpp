// Opening big files in time slices: the mapped road with its scan on workers, the road that reads
// in slices, cancelling, and lines of mapped ASCII documents served in place.
#include "view/open/time_sliced_open.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "core/buffer/buffer_io.h"
#include "core/buffer/scan_parts.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/io/document_save.h"
#include "core/document/io/save_format.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "tabular/state/table_state.h"
#include "core/document/background/progress_status.h"
#include "core/work/background_op.h"
#include "tests/support/file_bytes.h"
#include "tests/support/mapped_pages.h"
#include "tests/support/test_env.h"
#include "view/chrome/tab_strip.h"
#include "view/open/mapped_line_bytes.h"
#include "view/open/session_utilities.h"
#include "view/wiring/view_hooks.h"
#include "view/wiring/view_slots.h"
#include "view/rows/session_view_layout.h"
#include "view/state/caret_state.h"

namespace {

using Document_Core::GetLineCount;
using Document_Core::GetLineText;

class TimeSlicedOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    G_ActiveTab = &tab_;
    RegisterViewHooks();
    G_TimeSlicedMappedMinimumBytes = 1;  // every fixture takes the mapped road unless a test says
    session_ = CreateEditorSession(&tab_);
    dir_ = QuorvexTest::TestDir();
  }
  void TearDown() override {
    ResetAsyncOpenState();
    ClearBackgroundOpState();
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
    G_ActiveTab = nullptr;
    G_TimeSlicedMappedMinimumBytes = 33554432;
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    G_SessionHooks = SessionHooks{};
    G_BackgroundStepSlots = BackgroundStepSlots{};
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Timer ticks until the open ends (the scan runs on workers, so a tick may find it unfinished).
  void RunToEnd() {
    for (int tick = 0; G_AsyncOpen.active && tick < 20000; ++tick) {
      RunAsyncOpenStep(session_);
      if (G_AsyncOpen.active) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(G_AsyncOpen.active);
  }
  std::u16string Line(int64_t n) { return GetLineText(session_->text, n); }

  TabContext tab_;
  EditorSession* session_ = nullptr;
  std::string dir_;
};

TEST_F(TimeSlicedOpen, MappedOpenKeepsMarkLineEndAndText) {
  struct Case {
    const char* name;
    std::string bytes;
    int64_t textStart, mark, lineEnding;
    std::vector<std::u16string> lines;
  } cases[] = {
      {"bom", "\xEF\xBB\xBFh\xC3\xA9llo\nworld", 3, 1, 1, {u"h\u00e9llo", u"world"}},
      {"crlf first", "one\r\ntwo\nthree\n", 0, 0, 2, {u"one", u"two", u"three", u""}},
      {"lf first byte", "\nafter\r\n", 0, 0, 1, {u"", u"after", u""}},
      {"lone cr", "a\rb\r\nc", 0, 0, 3, {u"a", u"b", u"c"}},  // the first break's kind: CR
      {"four-byte", "x\xF0\x9F\x98\x80y\nz", 0, 0, 1, {u"x\U0001F600y", u"z"}},
  };
  for (const Case& c : cases) {
    const std::string path = File(std::string(c.name) + ".log", c.bytes);
    ASSERT_EQ(BeginTimeSlicedOpen(session_, path), 1) << c.name;
    EXPECT_EQ(G_AsyncOpen.textStart, c.textStart) << c.name;
    RunToEnd();
    const Document_Core::PieceTable& pt = session_->text;
    EXPECT_EQ(pt.mapped, 1) << c.name;
    EXPECT_EQ(pt.textStart, c.textStart) << c.name;
    EXPECT_EQ(pt.lineEndingKind, c.lineEnding) << c.name;
    EXPECT_EQ(session_->encoding.hadByteOrderMark, c.mark) << c.name;
    EXPECT_EQ(session_->encoding.writeUtf8Bom, c.mark) << c.name;
    EXPECT_EQ(session_->encoding.decodedEncoding, 1) << c.name;
    ASSERT_EQ(GetLineCount(pt), int64_t(c.lines.size())) << c.name;
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(Line(int64_t(i)), c.lines[i]) << c.name << " line " << i;
    EXPECT_EQ(session_->path, path) << c.name;
    EXPECT_TRUE(pt.undoList.empty()) << c.name;  // the loaded text cannot be undone
    EXPECT_EQ(session_->stamp.modified, 0) << c.name;
    EXPECT_EQ(pt.modified, 0) << c.name;
    EXPECT_EQ(IsBackgroundOpRunning(), 0) << c.name;
  }
}

TEST_F(TimeSlicedOpen, ABigFileKeepsOnlyWhatItShowsMapped) {
  // The scan reads every byte; the tab keeps mapped only the head it showed and what it reads
  // again, whatever text the file holds, so closing it has next to nothing to unmap.
  const QuorvexTest::EightScanParts parts;
  for (const char* line : QuorvexTest::kAsciiAndUtf8LogLines) {
    const std::string bytes = QuorvexTest::EightMiBOf(line);
    ASSERT_EQ(BeginTimeSlicedOpen(session_, File("big.log", bytes)), 1);
    RunToEnd();
    const Document_Core::PieceTable& pt = session_->text;
    ASSERT_EQ(pt.mapped, 1);
    const int64_t page = sysconf(_SC_PAGESIZE);
    const int64_t mapped = QuorvexTest::MappedPagesOf(pt.map.viewAddress, pt.map.size);
    ASSERT_GE(mapped, 0);
    // The head read again maps it whole, in one entry of 2 MiB where the file's cached pages are
    // that big; a few pages where the parts meet stay.
    const int64_t hugePage = int64_t(2) << 20;
    EXPECT_LE(mapped, (kOpenHeadBytes + hugePage - 1) / hugePage * hugePage / page + 2 * 8 + 16)
        << "of " << pt.map.size / page << " pages, isAscii=" << pt.isAscii;
    EXPECT_EQ(GetLineCount(pt), int64_t(bytes.size() / std::strlen(line)) + 1);
    EXPECT_EQ(Line(GetLineCount(pt) / 2), Utf8ToUtf16(std::string(line, std::strcspn(line, "\r\n"))));
  }
}

TEST_F(TimeSlicedOpen, WhileItRunsTheTabIsEmptyAndShowsTheHead) {
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += "2024-05-01 INFO line " + std::to_string(i) + "\n";
  const std::string path = File("head.log", bytes);
  session_->path = dir_ + "/before.txt";
  ASSERT_EQ(BeginTimeSlicedOpen(session_, path), 1);
  EXPECT_EQ(Document_Core::GetLength(session_->text), 0);
  EXPECT_TRUE(session_->path.empty());
  EXPECT_EQ(session_->stamp.modified, 0);
  EXPECT_EQ(IsBackgroundOpRunning(), 1);
  EXPECT_EQ(G_StatusMessage.rfind(u"Opening head.log ", 0), 0u) << std::string(G_StatusMessage.begin(), G_StatusMessage.end());
  EXPECT_NE(G_StatusMessage.find(u"  (Esc: cancel)"), std::u16string::npos);
  EditorSession* head = TimeSlicedOpenHead(session_);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->source.readOnly, 1);
  EXPECT_EQ(CaretOf(head).blinkPhase, 0);
  EXPECT_EQ(GetLineText(head->text, 0), u"2024-05-01 INFO line 0");
  const int64_t headLines = GetLineCount(head->text);
  std::vector<std::u16string> shown;
  for (int64_t i = 0; i < headLines; ++i) shown.push_back(GetLineText(head->text, i));
  const int64_t headGutter = ViewLayoutOf(head).gutterWidthPx;
  EXPECT_GT(headLines, 100);
  EXPECT_LT(headLines, 20000);  // only the first 64 KiB
  // A second open is refused while this one runs.
  EXPECT_EQ(BeginTimeSlicedOpen(CreateEditorSession(&tab_), path), 0);
  RunToEnd();
  EXPECT_EQ(TimeSlicedOpenHead(session_), nullptr);
  for (int64_t i = 0; i + 1 < headLines; ++i) ASSERT_EQ(Line(i), shown[size_t(i)]) << i;  // the same rows
  EXPECT_EQ(GetLineCount(session_->text), 20001);
  EXPECT_EQ(ViewLayoutOf(session_).gutterWidthPx, headGutter);  // the rows stay where the head had them
  EXPECT_EQ(Line(19999), u"2024-05-01 INFO line 19999");
}

// The tab and the window title name the file from the first moment, not when the scan is done.
TEST_F(TimeSlicedOpen, TheTabIsNamedAfterTheFileAtOnce) {
  const std::string path = File("named.log", std::string(200000, 'x'));
  std::string titleAtUpdate = "(no update)";
  int tabBarDraws = 0;
  G_SessionHooks.updateWindowTitle = [&] { titleAtUpdate = PathBeingOpened(session_); };
  G_SessionHooks.drawTabBar = [&] { ++tabBarDraws; };
  ASSERT_EQ(BeginTimeSlicedOpen(session_, path), 1);
  EXPECT_TRUE(session_->path.empty());
  EXPECT_EQ(PathBeingOpened(session_), path);
  EXPECT_EQ(titleAtUpdate, path);
  EXPECT_GE(tabBarDraws, 1);
  EXPECT_EQ(GetTabTitle(session_), u"named.log");
  EXPECT_EQ(PathBeingOpened(CreateEditorSession(&tab_)), "");  // another tab is not the one opening
  RunToEnd();
  EXPECT_EQ(PathBeingOpened(session_), "");
  EXPECT_EQ(GetTabTitle(session_), u"named.log");
}

TEST_F(TimeSlicedOpen, TheHeadOfATableIsAGrid) {
  std::string bytes = "id,name\n";
  for (int i = 0; i < 20000; ++i) bytes += std::to_string(i) + ",row\n";
  for (const auto& [name, grid] : {std::pair<const char*, int64_t>{"rows.CSV ", 1}, {"rows.tsv", 0}}) {
    ASSERT_EQ(BeginTimeSlicedOpen(session_, File(name, bytes)), 1) << name;
    EditorSession* head = TimeSlicedOpenHead(session_);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(TableModeOf(head).CsvTableMode, grid) << name;
    RunToEnd();
  }
}

TEST_F(TimeSlicedOpen, EscLeavesAnEmptyResetSession) {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += "some text of a line\n";
  const std::string path = File("cancel.log", bytes);
  ASSERT_EQ(BeginTimeSlicedOpen(session_, path), 1);
  RequestBackgroundCancel(tab_.tokenCounter.load());  // what Esc does
  RunAsyncOpenStep(session_);
  EXPECT_FALSE(G_AsyncOpen.active);
  EXPECT_EQ(G_AsyncOpen.scanThread, nullptr);
  EXPECT_EQ(G_AsyncOpen.view.viewAddress, nullptr);
  EXPECT_EQ(G_AsyncOpen.view.fileHandle, -1);
  EXPECT_EQ(TimeSlicedOpenHead(session_), nullptr);
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
  EXPECT_EQ(Document_Core::GetLength(session_->text), 0);
  EXPECT_EQ(session_->text.mapped, 0);
  EXPECT_TRUE(session_->path.empty());
  EXPECT_TRUE(session_->text.undoList.empty());
  // A closed tab ends the open the same way.
  EditorSession* other = CreateEditorSession(&tab_);
  ASSERT_EQ(BeginTimeSlicedOpen(other, path), 1);
  DestroyEditorSession(other);
  RunAsyncOpenStep(nullptr);
  EXPECT_FALSE(G_AsyncOpen.active);
  EXPECT_EQ(G_AsyncOpen.view.viewAddress, nullptr);
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
}

// Another operation that took the tab over while the open ran: the open's end (its step, its
// finish, or an explicit cancel) lets go of its file and its tab and ends nothing else, on either
// road and whether the open's scan had ended or not; the other operation runs on with its token.
TEST_F(TimeSlicedOpen, AnOpenAnotherOperationSupersededEndsOnlyItself) {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += "some text of a line\n";
  const std::string path = File("superseded.log", bytes);
  struct Case {
    const char* name;
    int64_t mappedFrom;
    bool scanEnded;
    void (*end)(EditorSession*);
  } cases[] = {
      {"step, mapped, scan running", 1, false, [](EditorSession* s) { RunAsyncOpenStep(s); }},
      {"finish, mapped, scan ended", 1, true, [](EditorSession* s) { FinishAsyncOpen(s); }},
      {"finish, read in slices", 1LL << 40, false, [](EditorSession* s) { FinishAsyncOpen(s); }},
      {"cancel, mapped", 1, false, [](EditorSession* s) { CancelAsyncOpen(s, 1); }},
      {"cancel of a closed tab", 1, false, [](EditorSession*) { CancelAsyncOpen(nullptr, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    G_TimeSlicedMappedMinimumBytes = c.mappedFrom;
    ASSERT_EQ(BeginTimeSlicedOpen(session_, path), 1);
    if (c.scanEnded)
      for (int i = 0; i < 20000 && !G_AsyncOpen.scanFinished.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int64_t other = BeginBackgroundOp(kOpBatchConvert);
    c.end(session_);
    EXPECT_FALSE(G_AsyncOpen.active) << "the open let go";
    EXPECT_EQ(G_AsyncOpen.view.viewAddress, nullptr);
    EXPECT_EQ(G_AsyncOpen.file, -1);
    EXPECT_EQ(TimeSlicedOpenHead(session_), nullptr);
    EXPECT_EQ(Document_Core::GetLength(session_->text), 0);
    EXPECT_EQ(IsBackgroundOpStillCurrent(kOpBatchConvert, other), 1) << "the other operation runs on";
    EXPECT_EQ(EndBackgroundOp(other), 0);
    EXPECT_EQ(IsBackgroundOpRunning(), 0);
  }
  // With no open at all, a cancel leaves the operation that owns the tab alone too.
  const int64_t other = BeginBackgroundOp(kOpCsvSort);
  CancelAsyncOpen(session_, 0);
  EXPECT_EQ(IsBackgroundOpStillCurrent(kOpCsvSort, other), 1);
  EndBackgroundOp(other);
}

TEST_F(TimeSlicedOpen, ReadInSlicesKeepsEncodingMarkAndBreaks) {
  G_TimeSlicedMappedMinimumBytes = int64_t(1) << 40;  // never mapped: the reading road
  struct Case {
    const char* name;
    std::string bytes;
    int64_t encoding, mark, lineEnding;
    std::u16string text;
  } cases[] = {
      {"utf-16 le", std::string("\xFF\xFE" "a\0\r\0\n\0b\0\n\0", 12), 2, 1, 2, u"a\nb\n"},
      {"utf-16 be", std::string("\xFE\xFF" "\0x\0\n", 6), 3, 1, 1, u"x\n"},
      {"utf-8 bom", "\xEF\xBB\xBFq\rr\r\n", 1, 1, 3, u"q\nr\n"},  // the first break's kind: CR
      {"utf-8 plain", "no break at the end\r\nlast", 1, 0, 2, u"no break at the end\nlast"},
  };
  for (const Case& c : cases) {
    const std::string path = File(std::string(c.name) + ".txt", c.bytes);
    ASSERT_EQ(BeginTimeSlicedOpen(session_, path), 1) << c.name;
    EXPECT_EQ(G_AsyncOpen.phase, 1) << c.name;
    RunToEnd();
    const Document_Core::PieceTable& pt = session_->text;
    EXPECT_EQ(Document_Core::GetText(pt, 0, Document_Core::GetLength(pt)), c.text) << c.name;
    EXPECT_EQ(session_->encoding.decodedEncoding, c.encoding) << c.name;
    EXPECT_EQ(session_->encoding.saveEncoding, c.encoding) << c.name;
    EXPECT_EQ(session_->encoding.hadByteOrderMark, c.mark) << c.name;
    EXPECT_EQ(pt.lineEndingKind, c.lineEnding) << c.name;
    EXPECT_TRUE(pt.undoList.empty()) << c.name;
    EXPECT_EQ(session_->stamp.modified, 0) << c.name;
  }
}

// A file opened in time slices and saved in an encoding the user picks has the bytes the same
// file has when it is opened the plain way and saved so: the mark follows the save encoding's own
// flag, and the read only sets the flag of the encoding it read (a UTF-8 read leaves UTF-16's
// mark on).
TEST_F(TimeSlicedOpen, ASaveWritesWhatTheSaveOfAPlainOpenWrites) {
  const std::string utf8Mark = "\xEF\xBB\xBF" "caf\xC3\xA9\n";
  const std::string utf16Le("\xFF\xFE" "c\0a\0f\0\xE9\0\n\0", 12);
  const std::string utf16Be("\xFE\xFF" "\0c\0a\0f\0\xE9\0\n", 12);
  struct Case {
    const char* name;
    std::string bytes;
    TextEncodingId saveAs;
    std::string saved;
    bool mapped;  // the mapped road reads UTF-8 only; a UTF-16 mark is read in slices
  } cases[] = {
      {"utf-8 mark as utf-16 le", utf8Mark, 2, utf16Le, true},
      {"utf-8 mark as utf-16 be", utf8Mark, 3, utf16Be, true},
      {"utf-8 mark in slices as utf-16 le", utf8Mark, 2, utf16Le, false},
      {"utf-8 mark as utf-8", utf8Mark, 1, utf8Mark, true},
      {"utf-16 le as utf-8", utf16Le, 1, "caf\xC3\xA9\n", false},
      {"utf-16 be as utf-16 le", utf16Be, 2, utf16Le, false},
  };
  RegisterTimeSlicedOpen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    G_TimeSlicedMappedMinimumBytes = c.mapped ? 1 : int64_t(1) << 40;
    const std::string path = File("in.txt", c.bytes);
    std::string written[2];
    for (const int sliced : {0, 1}) {
      EditorSession* s = CreateEditorSession(&tab_);
      if (sliced) {
        ASSERT_EQ(BeginTimeSlicedOpen(s, path), 1);
        for (int tick = 0; G_AsyncOpen.active && tick < 20000; ++tick) {
          RunAsyncOpenStep(s);
          if (G_AsyncOpen.active) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(G_AsyncOpen.active);
      } else {
        ASSERT_EQ(Document_Core::OpenPathUsingCurrentPreferences(s, path), 1);
      }
      Document_Core::ChooseSaveEncoding(s, c.saveAs);
      const std::string out = dir_ + (sliced ? "/sliced.txt" : "/plain.txt");
      ASSERT_EQ(Document_Core::SaveDocumentToPath(s, out), 1);
      written[sliced] = QuorvexTest::ReadBytes(out);
      DestroyEditorSession(s);
    }
    EXPECT_EQ(written[1], written[0]);
    EXPECT_EQ(written[0], c.saved);
  }
}

TEST_F(TimeSlicedOpen, ReadInSlicesJoinsSequencesCutByTheSlices) {
  G_TimeSlicedMappedMinimumBytes = int64_t(1) << 40;
  std::string bytes;
  int64_t lines = 0;
  for (; bytes.size() < size_t(3 * kStreamSliceBytes); ++lines) bytes += "\xE8\xAF\xB7\xD0\xBE line\r\n";
  const std::string path = File("cut.txt", bytes);
  ASSERT_EQ(BeginTimeSlicedOpen(session_, path), 1);
  RunToEnd();
  ASSERT_EQ(GetLineCount(session_->text), lines + 1);
  for (const int64_t n : {int64_t(0), lines / 2, lines - 1}) EXPECT_EQ(Line(n), u"\u8bf7\u043e line") << n;
}

// Lines of a mapped ASCII document in place.
class MappedLineBytes : public TimeSlicedOpen {
 protected:
  std::string Bytes(int64_t line) {
    const unsigned char* p = nullptr;
    int64_t n = -1;
    if (!GetMappedLineBytes(session_, line, &p, &n)) return "<copied>";
    const unsigned char* base = session_->text.map.viewAddress;
    EXPECT_TRUE(p >= base && p + n <= base + session_->text.map.size);  // in the mapping itself
    return std::string(reinterpret_cast<const char*>(p), size_t(n));
  }
};

TEST_F(MappedLineBytes, LinesComeInPlaceWithoutTheirBreaks) {
  ASSERT_EQ(BeginTimeSlicedOpen(session_, File("lines.txt", "first\r\nsecond\nthird\rlast")), 1);
  RunToEnd();
  EXPECT_EQ(session_->text.isAscii, 1);
  EXPECT_EQ(Bytes(0), "first");
  EXPECT_EQ(Bytes(1), "second");
  EXPECT_EQ(Bytes(2), "third");
  EXPECT_EQ(Bytes(3), "last");  // the last runs to the end
  EXPECT_EQ(Bytes(4), "<copied>");
  EXPECT_EQ(Bytes(-1), "<copied>");
  // The session's accessor hands the same bytes out.
  const unsigned char* p = nullptr;
  int64_t n = 0;
  ASSERT_EQ(GetSessionLineBytes(session_, 1, &p, &n), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), size_t(n)), "second");
  EXPECT_GE(p, session_->text.map.viewAddress);
}

TEST_F(MappedLineBytes, AfterAnEditOnlyLinesWhollyInTheFileComeInPlace) {
  ASSERT_EQ(BeginTimeSlicedOpen(session_, File("edit.txt", "aaa\nbbb\nccc\nddd\n")), 1);
  RunToEnd();
  Document_Core::InsertText(session_->text, Document_Core::GetLineStart(session_->text, 1) + 1, u"X");
  EXPECT_EQ(Bytes(0), "aaa");
  EXPECT_EQ(Bytes(1), "<copied>");  // holds inserted text
  EXPECT_EQ(Bytes(2), "ccc");
  EXPECT_EQ(Bytes(3), "ddd");
  const unsigned char* p = nullptr;
  int64_t n = 0;
  ASSERT_EQ(GetSessionLineBytes(session_, 1, &p, &n), 1);  // copied into the line buffer instead
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), size_t(n)), "bXbb");
}

TEST_F(MappedLineBytes, DocumentsWithOtherBytesAreCopied) {
  ASSERT_EQ(BeginTimeSlicedOpen(session_, File("utf8.txt", "plain\nna\xC3\xAFve\n")), 1);
  RunToEnd();
  EXPECT_EQ(session_->text.isAscii, 0);
  EXPECT_EQ(Bytes(0), "<copied>");
  EditorSession* fresh = CreateEditorSession(&tab_);
  Document_Core::InsertText(fresh->text, 0, u"in memory\n");
  EXPECT_EQ(GetMappedLineBytes(fresh, 0, nullptr, nullptr), 0);
  EXPECT_EQ(GetMappedLineBytes(nullptr, 0, nullptr, nullptr), 0);
}

}  // namespace
