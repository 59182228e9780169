// Every file call of the roads that write files fails in turn (ENOSPC, EIO, EACCES): after each
// failure the file the user has is either the old one or the new one, whole, and no temporary
// file is left behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "core/archive/archive_decompress.h"
#include "core/archive/archive_kinds.h"
#include "core/buffer/piece_table.h"
#include "core/document/large/chunk_wal.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_save.h"
#include "core/document/session/editor_session.h"
#include "core/document/recent_files.h"
#include "core/files/file_safety.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;
using TestFaults::SweepFileCallFaults;
using namespace Document_Core;
using namespace Platform_Archive;

const int kErrors[] = {ENOSPC, EIO, EACCES};

class FileFaultSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TestDir();
    G_DocumentHooks = {};
    G_RecentFilesText.clear();
  }
  void TearDown() override {
    // A fault still armed when a test ends could make a file call of the next test fail.
    Platform_Files::ClearFileFaultForTest();
    G_DocumentHooks = {};
  }
  std::string dir_;
};

TEST_F(FileFaultSweep, TheSaveRoadKeepsTheOldOrTheNewFileWhole) {
  const std::string oldText = "original line\n";
  const std::string newText(30000, 'n');
  for (int error : kErrors) {
    SCOPED_TRACE(error);
    const std::string target = dir_ + "/doc" + std::to_string(error) + ".txt";
    auto session = std::make_unique<EditorSession>();
    ResetEditorSession(session.get());
    int unflushed = 0;
    // The first callback sets the scene and makes the attempt, the second judges the outcome of
    // that step. The scene is rebuilt for each attempt because an earlier step may already have
    // put the new text in place.
    const int64_t calls = SweepFileCallFaults(
        Platform_Files::kCallAny, error,
        [&] {
          WriteBytes(target, oldText);
          unlink((target + ".bak").c_str());
          Reset(session->text);
          InsertText(session->text, 0, std::u16string(newText.begin(), newText.end()));
          SetSessionModified(1, session.get());
          return SaveDocumentToPath(session.get(), target);
        },
        [&](int64_t step, int saved) {
          SCOPED_TRACE(step);
          const std::string now = ReadBytes(target);
          if (saved) {
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing 30000 characters.
            EXPECT_TRUE(now == newText) << "the new file is not whole";
          } else if (LastSaveError().find(u"its folder could not be flushed to disk") != std::u16string::npos) {
            // The rename stands, but the system did not confirm it: the save says it failed.
            EXPECT_TRUE(now == newText) << "the new file is not whole";
            // The session must still count as modified although the target already reads as the
            // new text, because the save returned 0.
            EXPECT_EQ(session->stamp.modified, 1);
            ++unflushed;
          } else {
            EXPECT_EQ(now, oldText);
            EXPECT_FALSE(LastSaveError().empty());
            EXPECT_EQ(session->stamp.modified, 1);
          }
          for (const std::string& name : QuorvexTest::FolderEntries(dir_)) EXPECT_EQ(name.find(".saving.tmp"), std::string::npos) << name;
        });
    // Guards against an empty sweep: if the save made no counted file calls, the checks above
    // would prove nothing.
    EXPECT_GE(calls, 4);
    // For each error code exactly one step must end in the flush branch; 0 would mean that a
    // failed flush was not reported in these words.
    EXPECT_EQ(unflushed, 1) << "the folder flush after the rename";
    EXPECT_EQ(ReadBytes(target), newText);
  }
}

TEST_F(FileFaultSweep, ABackupIsTheOldBackupOrAWholeCopy) {
  const std::string file = dir_ + "/data.csv";
  WriteBytes(file, std::string(50000, 'v'));
  for (int error : kErrors) {
    SCOPED_TRACE(error);
    SweepFileCallFaults(
        Platform_Files::kCallAny, error,
        [&] {
          WriteBytes(file + ".bak", "previous backup");
          return MakeBackup(file);
        },
        [&](int64_t step, int made) {
          const std::string backup = ReadBytes(file + ".bak");
          // A failed flush of the folder after the rename: the whole copy stands, reported failed.
          const bool copied = made || Platform_Files::FileFaultHitAFolderForTest();
          // Each step handed to this check must report failure, even the one where the copy is
          // whole, so a swallowed file error shows up here.
          EXPECT_EQ(made, 0) << step;
          EXPECT_TRUE(copied ? backup == ReadBytes(file) : backup == "previous backup") << step;
          // Comparing the whole listing catches a leftover under whatever name, not just a known
          // temporary suffix.
          EXPECT_EQ(QuorvexTest::FolderEntries(dir_), (std::vector<std::string>{"data.csv", "data.csv.bak"})) << step;
        });
  }
}

TEST_F(FileFaultSweep, AnInPlaceChunkSaveRecoversToTheOldOrTheNewBytes) {
  const std::string target = dir_ + "/table.csv";
  const std::string original = "hello,1234,abc,world\n";
  const std::string edited = "AAAAA,1234xyzc,world\n";
  auto bytes = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
  for (int error : kErrors) {
    SCOPED_TRACE(error);
    SweepFileCallFaults(
        Platform_Files::kCallAny, error,
        [&] {
          WriteBytes(target, original);
          std::vector<WalChunk> chunks;
          ChunkWalAddChunk(chunks, 0, 5, bytes(original), bytes(std::string("AAAAA")));
          // Offset 10 is the comma after 1234, so these three bytes replace ",ab" with "xyz" and
          // leave the c: "1234,abc" becomes "1234xyzc". Both spans keep their length, so the rest
          // of the file does not move.
          ChunkWalAddChunk(chunks, 10, 3, bytes(original) + 10, bytes(std::string("xyz")));
          // The log has to be written before the target is touched; the short circuit skips the
          // in-place write when WriteWal fails, which leaves the original bytes as they were.
          const int ok = WriteWal(target, chunks) && ApplySpansInPlace(target, chunks);
          ChunkWalFree(chunks);
          return ok;
        },
        [&](int64_t step, int) {
          // What the next start finds: recovery with a healthy disk.
          Platform_Files::ClearFileFaultForTest();
          // The attempt's own result is not looked at: an interrupted write may be undone or
          // completed, but recovery has to return 1 either way.
          EXPECT_EQ(CheckAndRecoverWal(target), 1) << step;
          const std::string now = ReadBytes(target);
          // A mix such as "AAAAA,1234,abc,world", with one span written and the other not, matches
          // neither string and fails.
          EXPECT_TRUE(now == original || now == edited) << step << ": " << now;
        });
    unlink(WalPathFor(target).c_str());
  }
}

TEST_F(FileFaultSweep, AFailedDecompressionLeavesNoCopy) {
  const std::string gz = dir_ + "/log.txt.gz";
  WriteBytes(gz, QuorvexTest::GzipBytes(std::string(200000, 'z')));
  for (int error : kErrors) {
    SCOPED_TRACE(error);
    std::string copy;
    SweepFileCallFaults(
        Platform_Files::kCallAny, error,
        [&] {
          // Drops the path of the previous attempt, so a failure before a new path is set is not
          // judged by an old one.
          copy.clear();
          return int(DecompressToTempFile(gz, kCompressionGzip, &copy, nullptr, nullptr, nullptr) == DecompressStatus_Ok);
        },
        [&](int64_t step, int ok) {
          if (ok) {
            EXPECT_TRUE(ReadBytes(copy) == std::string(200000, 'z')) << step << ": the copy is not whole";
            unlink(copy.c_str());
          } else {
            EXPECT_TRUE(copy.empty() || access(copy.c_str(), F_OK) != 0) << step << ": " << copy;
          }
        });
    if (!copy.empty()) unlink(copy.c_str());
  }
}

}  // namespace
