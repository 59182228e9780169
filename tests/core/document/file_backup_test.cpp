/*
 * Checks the free-space query and the chunked backup copy against real files in a test folder. The
 * helpers read and write whole files as binary, so contents are compared byte for byte. The copy
 * test shrinks the process-wide chunk settings and then runs three backups onto one destination.
 * The first has to succeed, because the stopped one after it is judged by whether the earlier
 * bytes are still there. Error texts are read right after the call that returned 0.
 */
#include "core/document/file_backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "core/document/disk_space.h"
#include "core/files/file_op_error.h"
#include "tests/support/test_env.h"

using namespace Document_Core;

namespace {

std::string Folder(const std::string& name) {
  const std::string dir = QuorvexTest::TempDir() + "/" + name;
  mkdir(dir.c_str(), 0700);
  return dir;
}

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// The settings are globals, so the destructor puts the large values back even when a failed ASSERT
// leaves the test early.
struct SmallChunks {
  SmallChunks() {
    G_BackupChunkBytes = 7;
    G_BackupProgressMinBytes = 10;
  }
  ~SmallChunks() {
    G_BackupChunkBytes = 1048576;
    G_BackupProgressMinBytes = 104857600;
  }
};

}  // namespace

TEST(DiskSpace, ChecksTheVolumeOfTheFolder) {
  const std::string dir = Folder("space");
  EXPECT_EQ(CheckDiskSpace(dir, 0), 1);
  EXPECT_EQ(CheckDiskSpace(dir + "/not-yet-there.bin", 1), 1);  // the folder of a future file
  EXPECT_EQ(CheckDiskSpace("relative-name.bin", 1), 1);
  EXPECT_EQ(CheckDiskSpace(dir, INT64_MAX), 0);
  const std::string error = GetLastFileOpError();
  EXPECT_EQ(error.rfind("Insufficient disk space: ", 0), 0u) << error;
  EXPECT_NE(error.find(" bytes available, 9223372036854775807 required"), std::string::npos) << error;
}

TEST(FileBackup, CopiesInChunksAndReplacesOnlyWithAWholeCopy) {
  SmallChunks small;
  const std::string dir = Folder("backup");
  const std::string source = dir + "/a.sqlite", backup = dir + "/a.bak";
  const std::string data = "0123456789abcdefghijklmnopqrstuvwxyz-";
  Write(source, data);
  struct Progress {
    int calls = 0;
    int64_t lastPercent = -1;
    int stopAt = 0;
  } p;
  auto onProgress = [](int64_t percent, int64_t, int64_t total, void* d) {
    auto* pr = static_cast<Progress*>(d);
    EXPECT_EQ(total, 37);
    EXPECT_GT(percent, pr->lastPercent);
    pr->lastPercent = percent;
    // The count rises before the comparison, so it is at least 1 and a stopAt of 0 lets the copy
    // run to its end; 2 stops it at the second report.
    return ++pr->calls == pr->stopAt ? 0 : 1;
  };
  ASSERT_EQ(BackupFileWithWal(source, backup, nullptr, nullptr, onProgress, &p), 1) << GetLastFileOpError();
  EXPECT_EQ(Read(backup), data);
  EXPECT_EQ(p.calls, 6);  // 37 bytes in chunks of 7
  EXPECT_EQ(p.lastPercent, 100);
  EXPECT_FALSE(Exists(backup + ".tmp"));

  // A copy stopped half-way leaves the earlier backup as it was.
  Write(source, "changed contents that are long enough");
  // Puts lastPercent back to -1; left at 100, the check for a rising percentage would fail on the
  // first report.
  p = Progress{};
  p.stopAt = 2;
  EXPECT_EQ(BackupFileWithWal(source, backup, nullptr, nullptr, onProgress, &p), 0);
  EXPECT_EQ(GetLastFileOpError(), "Backup cancelled by user or progress callback");
  EXPECT_EQ(Read(backup), data);
  EXPECT_FALSE(Exists(backup + ".tmp"));

  std::atomic<int64_t> cancel{1};
  // The flag is already 1 when the copy starts and no callback is given, so the shorter message
  // can come just from the flag.
  EXPECT_EQ(BackupFileWithWal(source, backup, nullptr, &cancel, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastFileOpError(), "Backup cancelled by user");
  EXPECT_FALSE(Exists(backup + ".tmp"));
}

TEST(FileBackup, Failures) {
  const std::string dir = Folder("failures");
  struct Case {
    std::string source, backup, error;
  } cases[] = {
      {"", dir + "/x.bak", "Source or backup path is empty"},
      {dir + "/x", "", "Source or backup path is empty"},
      {dir + "/missing", dir + "/x.bak", "Source file does not exist: " + dir + "/missing"},
      {dir, dir + "/x.bak", "Cannot read source file size: " + dir},
      {dir + "/src", dir + "/no/such/folder/x.bak", "Failed to create temporary backup file: " + dir + "/no/such/folder/x.bak.tmp"},
  };
  // Only the last case names this file. It has to exist, or that case would stop at a missing
  // source before reaching the temporary file in the absent folder.
  Write(dir + "/src", "data");
  for (const Case& c : cases) {
    EXPECT_EQ(BackupFileWithWal(c.source, c.backup, nullptr, nullptr, nullptr, nullptr), 0) << c.error;
    EXPECT_EQ(GetLastFileOpError(), c.error);
  }
}
