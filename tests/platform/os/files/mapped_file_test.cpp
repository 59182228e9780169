// Read-only mappings: empty files, growth, refusals, and the guard against truncation.
#include "platform/os/files/mapped_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <unistd.h>

#include "platform/os/files/file_probe.h"
#include "tests/support/test_env.h"

namespace {

using namespace Platform_Files;

std::string Write(const std::string& name, const std::string& bytes, bool append = false) {
  const std::string path = QuorvexTest::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc)) << bytes;
  return path;
}

TEST(MappedFile, EmptyFilesMapWithoutAView) {
  MappedFileView v;
  ASSERT_EQ(MapFileView(Write("empty", ""), v), 1);
  EXPECT_GE(v.fileHandle, 0);
  EXPECT_EQ(v.viewAddress, nullptr);
  EXPECT_EQ(v.size, 0);
  UnmapFileView(v);
  EXPECT_EQ(v.fileHandle, -1);
  UnmapFileView(v);  // a zeroed record: nothing happens
}

TEST(MappedFile, RemapSeesAppendedBytes) {
  const std::string path = Write("grow", "abc");
  MappedFileView v;
  ASSERT_EQ(MapFileView(path, v), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.viewAddress), size_t(v.size)), "abc");
  Write("grow", "defg", true);
  ASSERT_EQ(RemapFileView(v), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.viewAddress), size_t(v.size)), "abcdefg");
  UnmapFileView(v);
  EXPECT_EQ(RemapFileView(v), 0);  // no file any more
}

TEST(MappedFile, RefusesWhatIsNotAReadableFile) {
  MappedFileView v;
  EXPECT_EQ(MapFileView(QuorvexTest::TempDir() + "/missing", v), 0);
  EXPECT_EQ(v.fileHandle, -1);
  EXPECT_EQ(MapFileView(QuorvexTest::TempDir(), v), 0);
  EXPECT_EQ(v.fileHandle, -1);
  const std::string fifo = QuorvexTest::TempDir() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(MapFileView(fifo, v), 0);  // refused at once, not waiting for a writer
  unlink(fifo.c_str());
}

// A file up to the size given is read into a copy, a bigger one mapped; either is read, remapped
// and let go as a mapping is, and giving back a copy's pages keeps its bytes (they are its only
// copy: dropping them as a mapping's would leave zeros).
TEST(MappedFile, SmallFilesAreCopiedAndReadLikeMappings) {
  const int64_t page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
  const int64_t limit = 4 * page;
  const struct {
    const char* name;
    int64_t size;
    int64_t handle;  // what the view holds: 0 nothing, 1 a mapping, 2 a copy
  } cases[] = {{"copy-empty", 0, 0}, {"copy-small", 10, 2}, {"copy-limit", limit, 2}, {"copy-over", limit + 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes(size_t(c.size), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char('a' + i % 26);
    const std::string path = Write(c.name, bytes);
    MappedFileView v;
    ASSERT_EQ(MapOrCopyFileView(path, v, limit), 1);
    EXPECT_GE(v.fileHandle, 0);
    EXPECT_EQ(v.mappingHandle, c.handle);
    EXPECT_EQ(v.size, c.size);
    const auto viewed = [&] { return std::string(reinterpret_cast<const char*>(v.viewAddress), size_t(v.size)); };
    EXPECT_TRUE(viewed() == bytes);
    MappedFileView opened;  // the same through a descriptor opened beforehand
    ASSERT_EQ(MapOrCopyOpenFile(open(path.c_str(), O_RDONLY | O_CLOEXEC), opened, limit), 1);
    EXPECT_EQ(opened.mappingHandle, c.handle);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(opened.viewAddress), size_t(opened.size)) == bytes);
    UnmapFileView(opened);
    FileProbe probe;  // and through a probe, whose head may hold the whole file
    ASSERT_EQ(OpenFileProbe(path, probe), 1);
    ASSERT_EQ(ReadProbeHead(probe), 1);
    ASSERT_EQ(MapOrCopyProbedFile(probe, opened, limit), 1);
    EXPECT_EQ(probe.fd, -1);
    EXPECT_EQ(opened.mappingHandle, c.handle);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(opened.viewAddress), size_t(opened.size)) == bytes);
    UnmapFileView(opened);
    ReleaseMappedPages(v, 0, v.size);  // a mapping reads its pages again from the file, a copy keeps them
    EXPECT_TRUE(viewed() == bytes);
    Write(c.name, "+", true);
    ASSERT_EQ(RemapFileView(v), 1);
    EXPECT_TRUE(viewed() == bytes + "+");
    UnmapFileView(v);
    EXPECT_EQ(v.fileHandle, -1);
    EXPECT_EQ(v.viewAddress, nullptr);
  }
  MappedFileView v;
  EXPECT_EQ(MapOrCopyFileView(QuorvexTest::TempDir() + "/missing", v, limit), 0);
  EXPECT_EQ(MapOrCopyFileView(QuorvexTest::TempDir(), v, limit), 0);
  EXPECT_EQ(v.fileHandle, -1);
  EXPECT_EQ(MapOrCopyOpenFile(-1, v, limit), 0);
  EXPECT_EQ(MapOrCopyOpenFile(open(QuorvexTest::TempDir().c_str(), O_RDONLY | O_CLOEXEC), v, limit), 0);
  EXPECT_EQ(v.fileHandle, -1);
}

TEST(MappedFile, ReadsOfTruncatedPagesFailInsteadOfCrashing) {
  QUORVEX_SKIP_WITHOUT_SIGBUS_GUARD();
  const std::string path = Write("cut", std::string(5 * 4096, 'z'));
  MappedFileView v;
  ASSERT_EQ(MapFileView(path, v), 1);
  char buf[16];
  EXPECT_TRUE(CopyMappedBytes(buf, v.viewAddress + 4 * 4096, 16));
  ASSERT_EQ(truncate(path.c_str(), 4096), 0);
  EXPECT_TRUE(CopyMappedBytes(buf, v.viewAddress, 16));                // still inside the file
  EXPECT_FALSE(CopyMappedBytes(buf, v.viewAddress + 4 * 4096, 16));    // past the new end
  // Guards nest, and the handler keeps working after a fault.
  bool inner = true;
  EXPECT_TRUE(GuardedMappedRead([&] { inner = CopyMappedBytes(buf, v.viewAddress + 3 * 4096, 1); }));
  EXPECT_FALSE(inner);
  EXPECT_FALSE(GuardedMappedRead([&] { buf[0] = char(v.viewAddress[2 * 4096]); }));
  UnmapFileView(v);
}

}  // namespace
