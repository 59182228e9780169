// Output files that appear whole: a big output written in pieces (its writeback handed to the
// system on the way) replaces the old file byte for byte on commit and leaves no temp; an aborted
// one leaves the old file as it was.
#include "core/files/output_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/test_env.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// 20 MiB in pieces of an odd size, so the writeback steps fall inside pieces.
std::string BigOutput() {
  std::string bytes;
  for (int i = 0; bytes.size() < (size_t(20) << 20); ++i) bytes += "line " + std::to_string(i) + "\r\n";
  return bytes;
}

// A folder holding "out.log" with old contents, and an output begun over it.
class OutputFileOverOld : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = QuorvexTest::TestDir();
    path = dir + "/out.log";
    WriteAll(path, "old contents\n");
    ASSERT_TRUE(OutputFileBegin(out, path));
  }
  std::string dir, path;
  const std::string bytes = BigOutput();
  OutputFile out;
};

TEST_F(OutputFileOverOld, AWholeBigOutputReplacesTheOldFile) {
  for (size_t at = 0; at < bytes.size(); at += 1000003)
    ASSERT_TRUE(OutputFileWrite(out, std::string_view(bytes).substr(at, 1000003)));
  EXPECT_EQ(out.written, int64_t(bytes.size()));
  EXPECT_EQ(ReadAll(path), "old contents\n");  // nothing shows before the commit
  ASSERT_TRUE(OutputFileCommit(out));
  EXPECT_TRUE(ReadAll(path) == bytes);
  EXPECT_EQ(QuorvexTest::FolderEntries(dir), std::vector<std::string>{"out.log"});
}

TEST_F(OutputFileOverOld, AnAbortedOutputLeavesTheOldFile) {
  ASSERT_TRUE(OutputFileWrite(out, bytes));
  OutputFileAbort(out);
  EXPECT_EQ(ReadAll(path), "old contents\n");
  EXPECT_EQ(QuorvexTest::FolderEntries(dir), std::vector<std::string>{"out.log"});
}

}  // namespace
