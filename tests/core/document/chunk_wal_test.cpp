// The chunk write-ahead log: writing, applying, and recovery after each kind of interruption.
#include "core/document/chunk_wal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

// Plays through a save that is cut short: the fixture prepares two changes to a small file, and
// the tests write the log, apply none, one or both changes, then call CheckAndRecoverWal. They
// judge it by the file's bytes, the return value and whether the log is still there. A
// half-applied file goes back to its old bytes, a fully applied one keeps the new ones, and an
// unusable log leaves the file alone.
const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

class ChunkWal : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = QuorvexTest::TempDir() + "/table.csv";
    WriteBytes(target_, original_);
    ASSERT_EQ(ChunkWalAddChunk(chunks_, 0, 5, U(original_), U(std::string("AAAAA"))), 1);
    // This chunk covers offsets 10 to 12, the bytes ",ab", so applying both gives
    // "AAAAA,1234xyzc,world". The replacement string is a temporary that ends with the statement,
    // so chunks_ must hold a copy.
    ASSERT_EQ(ChunkWalAddChunk(chunks_, 10, 3, U(original_) + 10, U(std::string("xyz"))), 1);
  }
  bool LogExists() { return access(WalPathFor(target_).c_str(), F_OK) == 0; }
  std::string target_;
  std::string original_ = "hello,1234,abc,world\n";
  std::vector<WalChunk> chunks_;
};

TEST_F(ChunkWal, Crc32OfAbc) { EXPECT_EQ(Crc32(U(std::string("abc")), 3), 0x352441C2u); }

TEST_F(ChunkWal, TheSameRangeKeepsTheFirstBeforeAndTheLastAfter) {
  // The before image must stay "hello", the bytes on disk, since a rollback writes it back; only
  // the after image follows the newer edit.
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
  // Only one of the two logged chunks reaches the file, which now matches neither version, so
  // recovery puts the before images back.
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

TEST_F(ChunkWal, BadLogsAreDroppedWithoutTouchingTheTarget) {
  ASSERT_EQ(WriteWal(target_, chunks_), 1);
  const std::string good = ReadBytes(WalPathFor(target_));
  auto withCount = [&](int32_t count) {
    std::string log = good;
    // Patches the count at bytes 24 to 27, low byte first: 100001 is 0x186A1, stored as A1 86 01
    // 00.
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
  // A foreign log is neither applied nor deleted, so the half-applied text stays as it is.
  EXPECT_EQ(CheckAndRecoverWal(target_), 1);
  EXPECT_EQ(ReadBytes(target_), "AAAAA,1234,abc,world\n");
  EXPECT_TRUE(LogExists());

  // Replaces the foreign log with our own, made for a target of 21 bytes; the rewritten file has
  // 16.
  ASSERT_EQ(WriteWal(target_, chunks_), 1);
  WriteBytes(target_, "rewritten since\n");  // the size no longer matches
  EXPECT_EQ(CheckAndRecoverWal(target_), 0);
  EXPECT_EQ(ReadBytes(target_), "rewritten since\n");

  ASSERT_EQ(WriteWal(target_, chunks_), 1);
  unlink(target_.c_str());
  // With the target gone there is nothing to restore, yet the result is 1 and the log is removed.
  EXPECT_EQ(CheckAndRecoverWal(target_), 1);
  EXPECT_FALSE(LogExists());
}

TEST_F(ChunkWal, AFileThatIsNoLogAtAllIsDroppedAsInvalid) {
  // Unlike a foreign log, junk is deleted, so each round starts without a log.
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
  // The file agrees with the log in size and content, which leaves the chunk length, one byte over
  // the limit, as the reason for the refusal.
  WriteBytes(target_, std::string(size_t(big[0].length), 'a'));
  ASSERT_EQ(WriteWal(target_, big), 1);
  EXPECT_EQ(CheckAndRecoverWal(target_), 0);  // rejected when read back
}

}  // namespace
