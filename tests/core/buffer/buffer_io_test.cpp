// Loading, saving and copying a piece table's text.
#include "core/buffer/buffer_io.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "core/buffer/clipboard_slot.h"
#include "core/buffer/scan_parts.h"
#include "core/buffer/undo/undo_history.h"
#include "platform/os/files/file_replace.h"
#include "tests/support/file_faults.h"
#include "tests/support/mapped_pages.h"
#include "tests/core/buffer/text_store_check.h"
#include "tests/support/test_env.h"

namespace {

using namespace Document_Core;
using TextStoreTest::Consistent;
using TextStoreTest::ReadFile;
using TextStoreTest::U;
using TextStoreTest::WriteFile;

// A folder of the test's own, so a test can list what it left behind.
std::string TestFolder() {
  const std::string dir = QuorvexTest::TempDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  mkdir(dir.c_str(), 0700);
  return dir;
}

std::string Temp(const std::string& name) { return TestFolder() + "/" + name; }

std::vector<std::string> FolderEntries() {
  std::vector<std::string> names;
  DIR* d = opendir(TestFolder().c_str());
  while (dirent* e = d ? readdir(d) : nullptr)
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  if (d) closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

struct ClipboardRecorder {
  std::vector<std::u16string> copies;
  bool accept = true;
  ClipboardRecorder() {
    G_SetClipboardText = [this](std::u16string&& t) {
      if (!accept) return false;
      copies.push_back(std::move(t));
      return true;
    };
  }
  ~ClipboardRecorder() { G_SetClipboardText = nullptr; }
};

TEST(BufferLoad, DecodesWholeFilesIntoMemory) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* text;
    int64_t lines;
  } cases[] = {
      {"bom", "\xEF\xBB\xBFone\ntwo", "one\ntwo", 2},
      {"cr only", "a\rb\rc", "a\nb\nc", 3},
      {"crlf and cr", "a\r\nb\r\r\nc\n", "a\nb\n\nc\n", 5},
      {"empty", "", "", 1},
      {"ill-formed byte", "x\xFFy", "x\xEF\xBF\xBDy", 1},
  };
  for (const Case& c : cases) {
    WriteFile(Temp("load.txt"), c.bytes);
    PieceTable pt;
    ASSERT_EQ(LoadUtf8File(pt, Temp("load.txt")), 1) << c.name;
    EXPECT_TRUE(Consistent(pt, U(c.text))) << c.name;
    EXPECT_EQ(GetLineCount(pt), c.lines) << c.name;
    EXPECT_EQ(pt.modified, 0);
    EXPECT_EQ(pt.sourcePath, Temp("load.txt"));
  }
  // A NUL in the middle is kept, and so is everything after it.
  WriteFile(Temp("nul.txt"), std::string("ab\0cd\nef", 8));
  PieceTable nul;
  ASSERT_EQ(LoadUtf8File(nul, Temp("nul.txt")), 1);
  EXPECT_TRUE(Consistent(nul, std::u16string(u"ab\0cd\nef", 8)));

  // A failed load leaves the table as it was.
  PieceTable keep;
  SetText(keep, U("kept"), "", 1);
  EXPECT_EQ(LoadUtf8File(keep, Temp("missing.txt")), 0);
  EXPECT_NE(G_TextStoreLastError.find("missing.txt"), std::string::npos);
  EXPECT_TRUE(Consistent(keep, U("kept")));
  EXPECT_EQ(LoadUtf8File(keep, QuorvexTest::TempDir()), 0);  // a folder
  EXPECT_EQ(InitFromMappedFile(keep, Temp("missing.txt")), 0);
  EXPECT_TRUE(Consistent(keep, U("")));  // a failed map leaves the table reset
}

// A mapped file is indexed on several cores; the document reads as the decoded file does.
TEST(BufferLoad, AMappedFileIndexedInPartsReadsAsTheDecodedFile) {
  std::string bytes;
  for (int i = 0; i < 4000; ++i)
    bytes += std::to_string(i) + (i % 3 == 0 ? " \xC3\xA9\xF0\x9F\x98\x80\r\n" : i % 7 == 0 ? " lone\r" : " ascii\n");
  WriteFile(Temp("parts.txt"), bytes);
  const int64_t savedMin = LargeFile_Buffer::G_ScanPartMinBytes;
  LargeFile_Buffer::G_ScanPartMinBytes = 1000;  // many parts for a small file
  PieceTable mapped, decoded;
  ASSERT_EQ(InitFromMappedFile(mapped, Temp("parts.txt")), 1);
  LargeFile_Buffer::G_ScanPartMinBytes = savedMin;
  ASSERT_EQ(LoadUtf8File(decoded, Temp("parts.txt")), 1);
  ASSERT_EQ(GetLineCount(mapped), GetLineCount(decoded));
  for (int64_t line = 0; line < GetLineCount(decoded); ++line)
    ASSERT_EQ(GetLineText(mapped, line), GetLineText(decoded, line)) << line;
  EXPECT_EQ(mapped.lineEndingKind, 2);
  EXPECT_EQ(mapped.isAscii, 0);
}

TEST(BufferLoad, AnIndexedMappingKeepsNoneOfItsPagesMapped) {
  // Indexing reads every byte; what the process keeps mapped of the file afterwards is what is
  // read again (a screen, a search), not the whole file, whatever text it holds. A few pages
  // where the parts meet stay.
  const QuorvexTest::EightScanParts parts;
  for (const char* line : QuorvexTest::kAsciiAndUtf8LogLines) {
    const std::string bytes = QuorvexTest::EightMiBOf(line);
    WriteFile(Temp("indexed.log"), bytes);
    PieceTable pt;
    ASSERT_EQ(InitFromMappedFile(pt, Temp("indexed.log")), 1);
    const int64_t pages = int64_t(bytes.size()) / sysconf(_SC_PAGESIZE);
    const int64_t mapped = QuorvexTest::MappedPagesOf(pt.map.viewAddress, pt.map.size);
    ASSERT_GE(mapped, 0);
    EXPECT_LE(mapped, 2 * 8 + 4) << "of " << pages << " pages, isAscii=" << pt.isAscii;
    EXPECT_EQ(GetLineCount(pt), int64_t(bytes.size() / std::strlen(line)) + 1);
    EXPECT_EQ(GetLineText(pt, GetLineCount(pt) / 2), U(std::string(line, std::strcspn(line, "\r\n")).c_str()));
  }
}

// Workers load files too: a failure on one thread never changes the text another thread reads.
TEST(BufferLoad, TheLastErrorBelongsToTheThreadThatFailed) {
  PieceTable mine;
  EXPECT_EQ(LoadUtf8File(mine, Temp("missing-here.txt")), 0);
  std::string seenByWorker = "unset";
  std::thread worker([&] {
    seenByWorker = G_TextStoreLastError;
    PieceTable theirs;
    EXPECT_EQ(LoadUtf8File(theirs, Temp("missing-there.txt")), 0);
    EXPECT_NE(G_TextStoreLastError.find("missing-there.txt"), std::string::npos);
  });
  worker.join();
  EXPECT_EQ(seenByWorker, "");
  EXPECT_NE(G_TextStoreLastError.find("missing-here.txt"), std::string::npos) << G_TextStoreLastError;
}

TEST(BufferSave, MappedTextKeepsItsBytesAndInsertedTextIsUtf8WithLf) {
  const std::string original = "A\r\nB\nC\rD\r\n\xF0\x9F\x98\x80\xFF E";
  WriteFile(Temp("mixed.txt"), original);
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, Temp("mixed.txt")), 1);
  ASSERT_EQ(SaveToFile(pt, Temp("copy.txt")), 1);
  EXPECT_EQ(ReadFile(Temp("copy.txt")), original);  // line endings and even ill-formed bytes unchanged

  InsertText(pt, 3, U("new\n\u00E9"));
  // Split the emoji between two pieces: its halves still meet in the saved file.
  InsertText(pt, GetLength(pt) - 4, U("|"));
  DeleteRange(pt, GetLength(pt) - 5, 1);
  ASSERT_EQ(SaveToFile(pt, Temp("copy.txt")), 1);
  EXPECT_EQ(ReadFile(Temp("copy.txt")), "A\r\nnew\n\xC3\xA9" "B\nC\rD\r\n\xF0\x9F\x98\x80\xFF E");
  EXPECT_EQ(pt.modified, 0);
  EXPECT_EQ(pt.sourcePath, Temp("copy.txt"));

  PieceTable empty;
  ASSERT_EQ(SaveToFile(empty, Temp("empty.txt")), 1);
  EXPECT_EQ(ReadFile(Temp("empty.txt")), "");
}

TEST(BufferSave, SmallBlocksGiveTheSameFile) {
  std::string original;
  for (int i = 0; i < 300; ++i) original += "r\xC3\xA9sum\xC3\xA9 \xF0\x9F\x98\x80\r\n";
  WriteFile(Temp("blocks.txt"), original);
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, Temp("blocks.txt")), 1);
  InsertText(pt, 50, U("\U0001F600 inserted"));
  ASSERT_EQ(SaveToFile(pt, Temp("big.txt")), 1);
  const std::string expected = ReadFile(Temp("big.txt"));
  for (int64_t block : {1, 3, 7}) {
    G_SaveBlockBytes = block;
    ASSERT_EQ(SaveToFile(pt, Temp("small.txt")), 1);
    EXPECT_EQ(ReadFile(Temp("small.txt")), expected) << block;
  }
  G_SaveBlockBytes = 65536;
}

TEST(BufferSave, OverItsOwnMappedFileGoesThroughATempAndLeavesNone) {
  WriteFile(Temp("own.txt"), "first\nsecond\n");
  {
    PieceTable pt;
    ASSERT_EQ(InitFromMappedFile(pt, Temp("own.txt")), 1);
    std::string used;
    ASSERT_EQ(WriteDocumentToFile(pt, Temp("own.txt"), &used), 1);
    EXPECT_EQ(used, Temp("own.txt.saving.tmp"));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"own.txt"});
  }
  WriteFile(Temp("own.txt.saving.tmp"), "someone else's file");  // the first temp name is taken
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, Temp("own.txt")), 1);
  InsertText(pt, 0, U("zero\n"));
  std::string used;
  ASSERT_EQ(WriteDocumentToFile(pt, Temp("own.txt"), &used), 1);
  EXPECT_EQ(used, Temp("own.txt.saving.tmp.1"));
  ASSERT_EQ(SaveToFile(pt, Temp("own.txt")), 1);
  EXPECT_EQ(ReadFile(Temp("own.txt")), "zero\nfirst\nsecond\n");
  EXPECT_EQ(ReadFile(Temp("own.txt.saving.tmp")), "someone else's file");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"own.txt", "own.txt.saving.tmp"}));
  // The mapping still reads the old file's bytes, so the document is intact.
  EXPECT_TRUE(Consistent(pt, U("zero\nfirst\nsecond\n")));
  unlink(Temp("own.txt").c_str());
  unlink(Temp("own.txt.saving.tmp").c_str());
}

TEST(BufferSave, AnInterruptedSaveLeavesTheOldFileWhole) {
  WriteFile(Temp("doc.txt"), "old contents\n");
  chmod(Temp("doc.txt").c_str(), 0640);
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, Temp("doc.txt")), 1);
  InsertText(pt, 0, U("new and longer "));
  // Every file call of the save fails once in turn; the last run is the clean one.
  int64_t failedRuns = 0;
  const int64_t calls = TestFaults::SweepFileCallFaults(
      Platform_Files::kCallAny, EIO, [&] { return SaveToFile(pt, Temp("doc.txt")); },
      [&](int64_t step, int saved) {
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"doc.txt"}) << step;
        EXPECT_EQ(saved, 0) << step;
        ++failedRuns;
        if (Platform_Files::FileFaultHitAFolderForTest()) {
          // The folder's sync after the rename: the new file stands, the save says it failed.
          EXPECT_EQ(ReadFile(Temp("doc.txt")), "new and longer old contents\n") << step;
          EXPECT_EQ(pt.modified, 1) << step;
          EXPECT_FALSE(G_TextStoreLastError.empty()) << step;
          return;
        }
        EXPECT_EQ(ReadFile(Temp("doc.txt")), "old contents\n") << step;
        EXPECT_EQ(pt.modified, 1) << step;
        EXPECT_FALSE(G_TextStoreLastError.empty()) << step;
      });
  EXPECT_GE(failedRuns, 5);  // create, write, sync, rename, the folder's sync at least
  EXPECT_GE(calls, failedRuns);
  EXPECT_EQ(pt.modified, 0);
  EXPECT_EQ(ReadFile(Temp("doc.txt")), "new and longer old contents\n");
  struct stat st {};
  ASSERT_EQ(stat(Temp("doc.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  unlink(Temp("doc.txt").c_str());
}

TEST(BufferSave, ASymlinkedTargetIsReplacedWhereItPoints) {
  WriteFile(Temp("real.txt"), "old");
  ASSERT_EQ(symlink("real.txt", Temp("link.txt").c_str()), 0);
  PieceTable pt;
  SetText(pt, U("through the link"), "", 1);
  ASSERT_EQ(SaveToFile(pt, Temp("link.txt")), 1);
  struct stat st {};
  ASSERT_EQ(lstat(Temp("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(Temp("real.txt")), "through the link");
  unlink(Temp("link.txt").c_str());
  unlink(Temp("real.txt").c_str());
}

TEST(BufferClipboard, CopiesExactlyTheRange) {
  WriteFile(Temp("clip.txt"), "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80 \xE6\x97\xA5\xE6\x9C\xAC\r\nend");
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, Temp("clip.txt")), 1);
  InsertText(pt, 4, U("[ins]"));
  const std::u16string all = GetText(pt, 0, GetLength(pt));
  ClipboardRecorder clip;
  struct Case {
    int64_t pos, len;
    int result;
  } cases[] = {{0, 1000, 1}, {2, 6, 1}, {9, 1, 1}, {10, 3, 1}, {-4, 3, 1}, {3, 0, 0}, {3, -1, 0}, {99, 2, 0}};
  for (const Case& c : cases) {
    clip.copies.clear();
    EXPECT_EQ(CopyRangeToClipboard(pt, c.pos, c.len), c.result) << c.pos << "+" << c.len;
    if (c.result == 1) {
      ASSERT_EQ(clip.copies.size(), 1u);
      const int64_t p = std::clamp<int64_t>(c.pos, 0, GetLength(pt));
      EXPECT_EQ(clip.copies[0], all.substr(size_t(p), size_t(c.len))) << c.pos << "+" << c.len;
    } else {
      EXPECT_TRUE(clip.copies.empty());
    }
  }
  clip.accept = false;  // the clipboard refuses
  EXPECT_EQ(CopyRangeToClipboard(pt, 0, 3), -1);
  G_SetClipboardText = nullptr;  // no clipboard at all: a failure, never a silent success
  EXPECT_EQ(CopyRangeToClipboard(pt, 0, 3), -1);
}

TEST(BufferIo, IsAsciiText) {
  EXPECT_EQ(IsAsciiText(U("")), 0);
  EXPECT_EQ(IsAsciiText(U("plain \x7F text")), 1);
  EXPECT_EQ(IsAsciiText(U("caf\u00E9")), 0);
}

TEST(BufferLoad, AdoptsAScannedMapping) {
  WriteFile(Temp("adopt.txt"), "\xEF\xBB\xBFx\ny\rz");
  Platform_Files::MappedFileView view;
  ASSERT_EQ(Platform_Files::MapFileView(Temp("adopt.txt"), view), 1);
  PieceTable pt;
  // Starts out of order or past the end are dropped.
  ASSERT_EQ(AdoptScannedMapping(pt, Temp("adopt.txt"), view, 3, 5, 1, 1, {2, 4, 1, 9}, {0}), 1);
  EXPECT_EQ(view.fileHandle, -1);  // the table owns the mapping now
  EXPECT_TRUE(Consistent(pt, U("x\ny\rz"), {0, 2, 4}));
  Platform_Files::MappedFileView none;
  EXPECT_EQ(AdoptScannedMapping(pt, "", none, 0, 0, 1, 1, {}, {}), 0);
  EXPECT_TRUE(Consistent(pt, U("x\ny\rz"), {0, 2, 4}));  // a refused adoption changes nothing
}

}  // namespace
