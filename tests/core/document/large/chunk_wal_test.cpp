// The chunk write-ahead log: writing, applying, and recovery after each kind of interruption.
#include "core/document/large/chunk_wal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/files/file_calls.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

class ChunkWal : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = QuorvexTest::TestDir() + "/table.csv";
    WriteBytes(target_, original_);
    ASSERT_EQ(ChunkWalAddChunk(chunks_, 0, 5, U(original_), U(std::string("AAAAA"))), 1);
    ASSERT_EQ(ChunkWalAddChunk(chunks_, 10, 3, U(original_) + 10, U(std::string("xyz"))), 1);
  }
  bool LogExists() { return access(WalPathFor(target_).c_str(), F_OK) == 0; }
  std::string target_;
  std::string original_ = "hello,1234,abc,world\n";
  std::vector<WalChunk> chunks_;
};

TEST_F(ChunkWal, Crc32OfAbc) { EXPECT_EQ(Crc32(U(std::string("abc")), 3), 0x352441C2u); }

TEST_F(ChunkWal, TheSameRangeKeepsTheFirstBeforeAndTheLastAfter) {
  ASSERT_EQ(ChunkWalAddChunk(chunks_, 0, 5, U(std::string("zzzzz")), U(std::string("BBBBB"))), 1);
  ASSERT_EQ(chunks_.size(), 2u);
  EXPECT_EQ(std::string(chunks_[0].before.begin(), chunks_[0].before.end()), "hello");
  EXPECT_EQ(std::string(chunks_[0].after.begin(), chunks_[0].after.end()), "BBBBB");
  EXPECT_EQ(ChunkWalAddChunk(chunks_, -1, 5, U(original_), U(original_)), 0);
  EXPECT_EQ(ChunkWalAddChunk(chunks_, 0, 0, U(original_), U(original_)), 0);
}

TEST_F(ChunkWal, InterruptedBeforeApplyingRestoresNothingVisible) {
  ASSERT_EQ(WriteWal(target_, chunks_), 1);
  EXPECT_EQ(CheckAndRecoverWal(target_), 1);
  EXPECT_EQ(ReadBytes(target_), original_);
  EXPECT_FALSE(LogExists());
}

TEST_F(ChunkWal, InterruptedHalfwayRollsBack) {
  ASSERT_EQ(WriteWal(target_, chunks_), 1);
  std::vector<WalChunk> first(chunks_.begin(), chunks_.begin() + 1);
  ASSERT_EQ(ApplySpansInPlace(target_, first), 1);
  EXPECT_EQ(CheckAndRecoverWal(target_), 1);
  EXPECT_EQ(ReadBytes(target_), original_);
}

TEST_F(ChunkWal, InterruptedAfterApplyingKeepsTheNewVersion) {
  ASSERT_EQ(WriteWal(target_, chunks_), 1);
  ASSERT_EQ(ApplySpansInPlace(target_, chunks_), 1);
  EXPECT_EQ(CheckAndRecoverWal(target_), 1);
  EXPECT_EQ(ReadBytes(target_), "AAAAA,1234xyzc,world\n");
  EXPECT_FALSE(LogExists());
}

TEST_F(ChunkWal, AnotherProgramsEditSinceTheInterruptedSaveIsNotRolledBack) {
  ASSERT_EQ(WriteWal(target_, chunks_), 1);
  ASSERT_EQ(ApplySpansInPlace(target_, std::vector<WalChunk>(chunks_.begin(), chunks_.begin() + 1)), 1);
  // A torn span (part after-image, part before-image) is still ours: it rolls back.
  WriteBytes(target_, "AAllo,1234,abc,world\n");
  ASSERT_EQ(CheckAndRecoverWal(target_), 1);
  EXPECT_EQ(ReadBytes(target_), original_);

  ASSERT_EQ(WriteWal(target_, chunks_), 1);
  const std::string log = ReadBytes(WalPathFor(target_));
  WriteBytes(target_, "AAAAA,1234,Qbc,world\n");  // someone else's same-size edit inside a logged span
  std::string reason;
  EXPECT_EQ(CheckAndRecoverWal(target_, &reason), 0);
  EXPECT_EQ(ReadBytes(target_), "AAAAA,1234,Qbc,world\n");
  EXPECT_FALSE(LogExists());
  EXPECT_EQ(ReadBytes(WalPathFor(target_) + ".kept"), log);
  EXPECT_NE(reason.find("another program changed it"), std::string::npos) << reason;

  ASSERT_EQ(WriteWal(target_, chunks_), 1);  // a second one goes beside the first
  WriteBytes(target_, "AAAAA,1234,Rbc,world\n");
  EXPECT_EQ(CheckAndRecoverWal(target_), 0);
  EXPECT_EQ(access((WalPathFor(target_) + ".kept.2").c_str(), F_OK), 0);
}

TEST_F(ChunkWal, AFifoInPlaceOfTheLogDoesNotHang) {
  ASSERT_EQ(mkfifo(WalPathFor(target_).c_str(), 0600), 0);
  EXPECT_EQ(HasOwnWal(target_), 0);
  EXPECT_EQ(CheckAndRecoverWal(target_), 1);
  EXPECT_EQ(ReadBytes(target_), original_);
}

TEST_F(ChunkWal, BadLogsAreDroppedWithoutTouchingTheTarget) {
  ASSERT_EQ(WriteWal(target_, chunks_), 1);
  const std::string good = ReadBytes(WalPathFor(target_));
  auto withCount = [&](int32_t count) {
    std::string log = good;
    for (int k = 0; k < 4; ++k) log[24 + k] = char((uint32_t(count) >> (8 * k)) & 0xFF);
    return log;
  };
  std::string flipped = good;
  flipped[40] = char(~flipped[40]);  // a byte of the first record's images: CRC mismatch
  for (const std::string& log : {withCount(0), withCount(100001), flipped, good.substr(0, good.size() - 2)}) {
    WriteBytes(WalPathFor(target_), log);
    EXPECT_EQ(CheckAndRecoverWal(target_), 0);
    EXPECT_EQ(ReadBytes(target_), original_);
    EXPECT_FALSE(LogExists());
  }
}

TEST_F(ChunkWal, ForeignOrStaleLogsChangeNothing) {
  ASSERT_EQ(WriteWal(target_, chunks_), 1);
  ASSERT_EQ(ApplySpansInPlace(target_, std::vector<WalChunk>(chunks_.begin(), chunks_.begin() + 1)), 1);
  std::string log = ReadBytes(WalPathFor(target_));
  log[28] = char(log[28] ^ 0x5A);  // another user's (or a downloaded) log
  WriteBytes(WalPathFor(target_), log);
  EXPECT_EQ(CheckAndRecoverWal(target_), 1);
  EXPECT_EQ(ReadBytes(target_), "AAAAA,1234,abc,world\n");
  EXPECT_TRUE(LogExists());

  ASSERT_EQ(WriteWal(target_, chunks_), 1);
  WriteBytes(target_, "rewritten since\n");  // the size no longer matches
  EXPECT_EQ(CheckAndRecoverWal(target_), 0);
  EXPECT_EQ(ReadBytes(target_), "rewritten since\n");

  ASSERT_EQ(WriteWal(target_, chunks_), 1);
  unlink(target_.c_str());
  EXPECT_EQ(CheckAndRecoverWal(target_), 1);
  EXPECT_FALSE(LogExists());
}

TEST_F(ChunkWal, AFileThatIsNoLogAtAllIsDroppedAsInvalid) {
  for (const std::string& junk : {std::string("CORRUPTED_GARBAGE_HEADER_DATA_1234"), std::string("QV_CW")}) {
    WriteBytes(WalPathFor(target_), junk);
    EXPECT_FALSE(HasOwnWal(target_));
    EXPECT_EQ(CheckAndRecoverWal(target_), 0);
    EXPECT_EQ(ReadBytes(target_), original_);
    EXPECT_FALSE(LogExists());
  }
  ASSERT_EQ(WriteWal(target_, chunks_), 1);
  EXPECT_TRUE(HasOwnWal(target_));
}

TEST_F(ChunkWal, ChunkSizeLimit) {
  std::vector<WalChunk> big(1);
  big[0].offset = 0;
  big[0].length = kWalMaxChunkBytes + 1;
  big[0].before.assign(size_t(big[0].length), 'a');
  big[0].after.assign(size_t(big[0].length), 'b');
  WriteBytes(target_, std::string(size_t(big[0].length), 'a'));
  EXPECT_EQ(WriteWal(target_, big), 0);  // a log recovery would refuse is never written
  EXPECT_FALSE(LogExists());

  // A log that claims such a record is rejected when read back.
  WriteBytes(target_, original_);
  ASSERT_EQ(WriteWal(target_, chunks_), 1);
  std::string log = ReadBytes(WalPathFor(target_));
  const uint64_t tooLong = uint64_t(kWalMaxChunkBytes) + 1;
  for (int k = 0; k < 8; ++k) log[32 + 8 + k] = char((tooLong >> (8 * k)) & 0xFF);
  WriteBytes(WalPathFor(target_), log);
  EXPECT_EQ(CheckAndRecoverWal(target_), 0);
  EXPECT_EQ(ReadBytes(target_), original_);
}

// An in-place save can only swap bytes for as many bytes inside the file: a span whose images
// differ in length, that reaches past the end, or whose images are missing is refused before
// anything is written.
TEST_F(ChunkWal, SpansThatWouldChangeTheFilesSizeAreRefused) {
  auto span = [](int64_t offset, int64_t length, const std::string& before, const std::string& after) {
    WalChunk c;
    c.offset = offset;
    c.length = length;
    c.before.assign(before.begin(), before.end());
    c.after.assign(after.begin(), after.end());
    return c;
  };
  const int64_t size = int64_t(original_.size());
  const WalChunk bad[] = {
      span(6, 4, "1234", "1234_EXTRA_LONG"),  // the after-image is longer
      span(6, 4, "1234", "12"),               // or shorter
      span(6, 4, "12", "1234"),               // the before-image is short
      span(size - 2, 4, "d\n..", "XXXX"),      // past the end
      span(size, 1, "x", "y"),                // starts at the end
      span(-1, 1, "x", "y"),
  };
  for (const WalChunk& c : bad) {
    SCOPED_TRACE(c.offset);
    std::vector<WalChunk> list = chunks_;
    list.push_back(c);
    EXPECT_EQ(WriteWal(target_, list), 0);
    EXPECT_FALSE(LogExists());
    EXPECT_EQ(ApplySpansInPlace(target_, list), 0);
    EXPECT_EQ(ReadBytes(target_), original_);
  }
  std::vector<WalChunk> last = {span(size - 1, 1, "\n", ";")};
  ASSERT_EQ(WriteWal(target_, last), 1);
  ASSERT_EQ(ApplySpansInPlace(target_, last), 1);
  EXPECT_EQ(ReadBytes(target_), original_.substr(0, original_.size() - 1) + ";");
  unlink(WalPathFor(target_).c_str());
}

// A torn save whose rollback fails at any write or sync keeps its log (the only way back) and
// says why; the next recovery, once writing works again, restores the file.
TEST_F(ChunkWal, AFailedRollbackKeepsTheLogUntilTheFileIsRestored) {
  for (int error : {EIO, ENOSPC}) {
    for (int64_t step = 1;; ++step) {
      SCOPED_TRACE(step);
      WriteBytes(target_, original_);
      ASSERT_EQ(WriteWal(target_, chunks_), 1);
      ASSERT_EQ(ApplySpansInPlace(target_, std::vector<WalChunk>(chunks_.begin(), chunks_.begin() + 1)), 1);
      std::string reason = "unset";
      Platform_Files::SetFileFaultForTest(Platform_Files::kCallWrite | Platform_Files::kCallSync, step, error);
      const int answer = CheckAndRecoverWal(target_, &reason);
      const bool fired = Platform_Files::FileFaultFiredForTest();
      Platform_Files::ClearFileFaultForTest();
      if (!fired) {
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(reason, "");
        EXPECT_EQ(ReadBytes(target_), original_);
        EXPECT_FALSE(LogExists());
        EXPECT_EQ(step, 4);  // two write-backs and one sync were each failed once
        break;
      }
      EXPECT_EQ(answer, 0);
      EXPECT_TRUE(LogExists());
      EXPECT_NE(reason.find(std::strerror(error)), std::string::npos) << reason;
      EXPECT_TRUE(reason.rfind("writing the earlier bytes back failed", 0) == 0 ||
                  reason.rfind("the restored bytes could not be flushed to disk", 0) == 0)
          << reason;
      EXPECT_EQ(CheckAndRecoverWal(target_, &reason), 1);
      EXPECT_EQ(reason, "");
      EXPECT_EQ(ReadBytes(target_), original_);
      EXPECT_FALSE(LogExists());
    }
  }
}

// A target that cannot be opened for writing (here: a program that is running) cannot be
// rolled back: the log stays. A save whose after-images are all in place needs no writing and
// is settled all the same.
TEST_F(ChunkWal, ATargetThatCannotBeWrittenKeepsItsLog) {
  const char* sleeper = access("/usr/bin/sleep", X_OK) == 0 ? "/usr/bin/sleep" : "/bin/sleep";
  const std::string program = QuorvexTest::TestDir() + "/busy-program";
  const std::string bytes = ReadBytes(sleeper);
  ASSERT_GT(bytes.size(), 64u);
  WriteBytes(program, bytes);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  std::vector<WalChunk> chunks;
  const std::string tail = bytes.substr(bytes.size() - 8);
  ASSERT_EQ(ChunkWalAddChunk(chunks, int64_t(bytes.size()) - 8, 8, U(tail), U(std::string("ZZZZZZZZ"))), 1);
  ASSERT_EQ(WriteWal(program, chunks), 1);  // torn before anything was applied

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl(program.c_str(), program.c_str(), "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Nothing may hold the file open for writing until the child runs it (exec would refuse).
  const std::string exe = "/proc/" + std::to_string(child) + "/exe";
  bool running = false;
  for (int tries = 0; tries < 500 && !running; ++tries) {
    char link[4096] = {};
    const ssize_t n = readlink(exe.c_str(), link, sizeof link - 1);
    running = n > 0 && std::string(link, size_t(n)) == program;
    if (!running) usleep(10000);
  }
  std::string reason;
  const int answer = running ? CheckAndRecoverWal(program, &reason) : -1;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(running) << "the copied program did not start";
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(reason, "it cannot be opened for writing (" + std::string(std::strerror(ETXTBSY)) + ")");
  EXPECT_EQ(access(WalPathFor(program).c_str(), F_OK), 0);
  EXPECT_EQ(CheckAndRecoverWal(program, &reason), 1);
  EXPECT_EQ(reason, "");
  EXPECT_EQ(access(WalPathFor(program).c_str(), F_OK), -1);
  EXPECT_TRUE(ReadBytes(program) == bytes);
}

}  // namespace
