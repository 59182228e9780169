// The log benchmark dataset: its exact shape at 1 and 10 MiB, the telling lines, a size below 1,
// an old larger file replaced, and a failed write leaving no file.
#include "selfcheck/logs/log_bench_dataset.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "core/document/document_hooks.h"
#include "platform/os/files/file_calls.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

// Generates the dataset in a test folder and reads it back through Read, which folds the file into
// one Shape of counts and two sample lines. The tests compare that, the size on disk and the
// status messages with fixed numbers. File faults and document hooks are process-wide, so the
// fixture resets both after each test.
struct Shape {
  int64_t bytes = 0, lines = 0, errors = 0, needles = 0;
  std::string line1, line40;
  bool errorsEvery40 = true;
};

Shape Read(const std::string& path) {
  Shape shape;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  for (int64_t n = 1; std::getline(in, line); ++n) {
    // getline drops the line feed, so one byte is added for it; the carriage return stays in the
    // line and is already counted.
    shape.bytes += int64_t(line.size()) + 1;
    ++shape.lines;
    const bool error = line.find(" ERROR ") != std::string::npos;
    shape.errors += error;
    shape.needles += line.find("token=NEEDLE") != std::string::npos;
    // Line n must be an error exactly when 40 divides n; one line that breaks this, or lacks its
    // carriage return, clears the flag for good.
    if (error != (n % 40 == 0) || line.empty() || line.back() != '\r') shape.errorsEvery40 = false;
    if (n == 1) shape.line1 = line;
    if (n == 40) shape.line40 = line;
  }
  return shape;
}

class LogBenchDataset : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, when the test's locals are gone: a status hook left installed
  // would still refer to a destroyed vector.
  void TearDown() override {
    Platform_Files::ClearFileFaultForTest();
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
  }
};

TEST_F(LogBenchDataset, TheShapeOfEachSize) {
  struct Case {
    int64_t sizeMb, bytes, lines, errors;
  };
  const Case cases[] = {{1, 1048623, 12934, 323}, {10, 10485834, 129335, 3233}, {0, 1048623, 12934, 323},
                        {-3, 1048623, 12934, 323}};
  const std::string path = QuorvexTest::TestDir() + "/dataset.log";
  for (const Case& c : cases) {
    ASSERT_EQ(GenerateLogBenchDataset(path, c.sizeMb), 1) << c.sizeMb;
    const Shape shape = Read(path);
    EXPECT_EQ(shape.bytes, c.bytes) << c.sizeMb;
    EXPECT_EQ(shape.lines, c.lines) << c.sizeMb;
    EXPECT_EQ(shape.errors, c.errors) << c.sizeMb;
    EXPECT_EQ(shape.needles, c.errors) << c.sizeMb;
    EXPECT_TRUE(shape.errorsEvery40) << c.sizeMb;
    EXPECT_EQ(shape.line1 + "\n", "2026-01-01T00:00:00Z INFO token=none id=00000001 payload=alpha beta gamma delta\r\n");
    EXPECT_EQ(shape.line40 + "\n",
              "2026-01-01T00:00:00Z ERROR token=NEEDLE id=00000040 payload=alpha beta gamma delta\r\n");
  }
}

TEST_F(LogBenchDataset, AnOldLargerFileIsReplacedAndProgressIsShown) {
  const std::string path = QuorvexTest::TestDir() + "/dataset.log";
  // At 3145728 bytes this is longer than the new file, so any tail left behind would show in the
  // size check.
  QuorvexTest::WriteBytes(path, std::string(3 << 20, 'x'));
  std::vector<std::u16string> said;
  Document_Core::G_DocumentHooks.setStatusText = [&](const std::u16string& t) { said.push_back(t); };
  ASSERT_EQ(GenerateLogBenchDataset(path, 1), 1);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 1048623);
  ASSERT_EQ(said.size(), 12934u / 2048u);
  EXPECT_EQ(said.front().rfind(u"Generating log dataset: ", 0), 0u);
  EXPECT_EQ(said.back(), u"Generating log dataset: 95%");
}

TEST_F(LogBenchDataset, AFailedWriteOrCreateGivesZeroAndNoFile) {
  const std::string path = QuorvexTest::TestDir() + "/dataset.log";
  struct Case {
    unsigned kind;
    int64_t nth;
    int error;
  };
  const Case cases[] = {{Platform_Files::kCallCreate, 1, EACCES},
                        {Platform_Files::kCallWrite, 1, ENOSPC},
                        {Platform_Files::kCallWrite, 3, EIO}};
  // With the third write failing, two writes have already succeeded, so the generator must also
  // remove a partly written file.
  for (const Case& c : cases) {
    Platform_Files::SetFileFaultForTest(c.kind, c.nth, c.error);
    EXPECT_EQ(GenerateLogBenchDataset(path, 4), 0) << c.kind << " " << c.nth;
    EXPECT_TRUE(Platform_Files::FileFaultFiredForTest());
    Platform_Files::ClearFileFaultForTest();
    struct stat info {};
    EXPECT_NE(stat(path.c_str(), &info), 0) << c.kind << " " << c.nth;
  }
}

}  // namespace
