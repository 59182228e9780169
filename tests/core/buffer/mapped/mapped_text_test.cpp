// Documents whose original is a mapped UTF-8 file: counting, checkpoints, line breaks, faults.
#include "core/buffer/mapped/mapped_text.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "core/buffer/buffer_io.h"
#include "core/buffer/undo/undo_history.h"
#include "tests/core/buffer/text_store_check.h"
#include "tests/support/test_env.h"

namespace {

using namespace Document_Core;
using TextStoreTest::Consistent;
using TextStoreTest::U;

// Joins pieces with append (g++ 12 warns falsely about operator+ on long literals).
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out.append(p);
  return out;
}

std::string Fixture(const std::string& name, const std::string& bytes) {
  const std::string path = QuorvexTest::TempDir() + "/" + name;
  TextStoreTest::WriteFile(path, bytes);
  return path;
}

// Line starts of a freshly mapped text: after LF and after a CR that no LF follows.
std::vector<int64_t> ScanStarts(const std::u16string& t) {
  std::vector<int64_t> s{0};
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == u'\n' || (t[i] == u'\r' && (i + 1 >= t.size() || t[i + 1] != u'\n'))) s.push_back(int64_t(i) + 1);
  return s;
}

TEST(MappedText, LineBreakKindsAndLines) {
  struct Case {
    const char* bytes;
    int64_t kind;
    std::vector<const char*> lines;
  } cases[] = {
      {"a\r\nb", 2, {"a", "b"}},
      {"a\rb\r\nc", 3, {"a", "b", "c"}},  // the first break is a lone CR: kind 3, and it breaks
      {"A\r\nB\nC\rD\r\nE", 2, {"A", "B", "C", "D", "E"}},
      {"x\n\r", 1, {"x", "", ""}},
      {"\xEF\xBB\xBFhi\nthere", 1, {"hi", "there"}},  // the byte-order mark is not text
      {"", 1, {""}},
  };
  for (const Case& c : cases) {
    PieceTable pt;
    const std::string path = Fixture("kinds.txt", c.bytes);
    ASSERT_EQ(InitFromMappedFile(pt, path), 1) << c.bytes;
    EXPECT_EQ(GetLineEndingKind(pt), c.kind) << c.bytes;
    ASSERT_EQ(GetLineCount(pt), int64_t(c.lines.size())) << c.bytes;
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(GetLineText(pt, int64_t(i)), U(c.lines[i])) << c.bytes;
    const std::u16string text = Utf8ToUtf16(std::string_view(c.bytes).substr(pt.textStart));
    EXPECT_TRUE(Consistent(pt, text, ScanStarts(text))) << c.bytes;
    EXPECT_EQ(pt.modified, 0);
  }
}

TEST(MappedText, PositionsCountUtf16UnitsAndKeepNuls) {
  // 2-, 3- and 4-byte sequences, a NUL, and ill-formed bytes (one unit each).
  const std::string bytes = Cat({"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", std::string_view("\0", 1), "b\xFF\xC3(\xF0\x9F\x98"});
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, Fixture("units.txt", bytes)), 1);
  const std::u16string decoded = Utf8ToUtf16(bytes);
  EXPECT_EQ(GetLength(pt), int64_t(decoded.size()));
  EXPECT_TRUE(Consistent(pt, decoded));
  for (int64_t p = 0; p <= GetLength(pt); ++p)
    for (int64_t n = 0; p + n <= GetLength(pt); ++n)
      ASSERT_EQ(GetText(pt, p, n), decoded.substr(size_t(p), size_t(n))) << p << "+" << n;
  EXPECT_EQ(CharToByteOffset(pt, 3), 6);   // the emoji (units 3 and 4) starts at byte 6
  EXPECT_EQ(CharToByteOffset(pt, 4), 6);   // its second half has no byte of its own
  EXPECT_EQ(CharToByteOffset(pt, 5), 10);
}

TEST(MappedText, CheckpointsAcrossMultiByteTextAndSplitPairs) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string mixed;
  while (mixed.size() < 40000) mixed += "ab\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\n";
  // Unit 4096 is the second half of a pair: 4095 ASCII units, then the pair.
  std::string split = Cat({std::string(4095, 'x'), "\xF0\x9F\x98\x80", std::string(5000, 'y'), "\xF0\x9F\x98\x80z"});
  // A pair that starts exactly at unit 4096.
  std::string exact = Cat({std::string(4096, 'x'), "\xF0\x9F\x98\x80", std::string(4100, 'y')});
  const Case cases[] = {{"mixed", mixed}, {"split", split}, {"exact", exact}};
  for (const Case& c : cases) {
    PieceTable pt;
    ASSERT_EQ(InitFromMappedFile(pt, Fixture("cp.txt", c.bytes)), 1);
    const std::u16string decoded = Utf8ToUtf16(c.bytes);
    ASSERT_TRUE(Consistent(pt, decoded, ScanStarts(decoded))) << c.name;
    EXPECT_EQ(pt.checkpointCount, int64_t(decoded.size() - 1) / kCheckpointUnits + 1) << c.name;
    for (int64_t k = 1; k < 3; ++k) {
      for (int64_t p = k * kCheckpointUnits - 3; p <= k * kCheckpointUnits + 3; ++p)
        for (int64_t n : {1, 2, 3, 7, 5000})
          ASSERT_EQ(GetText(pt, p, n), decoded.substr(size_t(p), size_t(n))) << c.name << " " << p << "+" << n;
    }
  }
  // Where the checkpoint of a split pair lands: two bytes into the pair.
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, Fixture("cp.txt", split)), 1);
  EXPECT_EQ(pt.checkpoints[1], 4095 + 2);
  EXPECT_EQ(GetText(pt, 4096, 1), std::u16string(1, char16_t(0xDE00)));
  EXPECT_EQ(CharToByteOffset(pt, 4097), 4099);
}

TEST(MappedText, AsciiOffsetsAreByteOffsets) {
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, Fixture("ascii.txt", std::string(10000, 'q'))), 1);
  EXPECT_EQ(pt.isAscii, 1);
  for (int64_t c : {0, 1, 4095, 4096, 9999, 10000, 20000}) EXPECT_EQ(CharToByteOffset(pt, c), std::min<int64_t>(c, 10000));
}

TEST(MappedText, ScanningInSlicesGivesTheSameTables) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += i % 3 ? "l\xC3\xA9ne\r\n" : (i % 5 ? "\xF0\x9F\x98\x80\r" : "x\n");
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  MappedTextScan whole;
  BeginMappedScan(whole, p, int64_t(bytes.size()));
  ASSERT_TRUE(StepMappedScan(whole, 0));
  for (int64_t slice : {1, 2, 3, 7, 4096}) {
    MappedTextScan s;
    BeginMappedScan(s, p, int64_t(bytes.size()));
    while (!StepMappedScan(s, slice)) {
    }
    EXPECT_EQ(s.units, whole.units) << slice;
    EXPECT_EQ(s.lineStarts, whole.lineStarts) << slice;
    EXPECT_EQ(s.checkpoints, whole.checkpoints) << slice;
    EXPECT_EQ(s.lineEndingKind, whole.lineEndingKind) << slice;
  }
}

// Where the two line rules meet: lone CRs of the file break lines; edits break at LF only.
TEST(MappedText, LoneCrBreaksMeetEdits) {
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, Fixture("cr.txt", "A\rB")), 1);
  ASSERT_EQ(GetLineCount(pt), 2);
  // An LF typed right after the lone CR: the CR keeps its break, the LF adds one.
  InsertText(pt, 2, U("\n"));
  EXPECT_TRUE(Consistent(pt, U("A\r\nB"), {0, 2, 3}));
  EXPECT_EQ(GetLineText(pt, 0), U("A"));
  EXPECT_EQ(GetLineText(pt, 1), U(""));
  Undo(pt);
  EXPECT_TRUE(Consistent(pt, U("A\rB"), {0, 2}));
  // Text typed before or after the CR moves its break along.
  InsertText(pt, 1, U("xy"));
  EXPECT_TRUE(Consistent(pt, U("Axy\rB"), {0, 4}));
  Undo(pt);
  // Deleting the CR ends its break; undo brings it back, redo takes it away again.
  DeleteRange(pt, 1, 1);
  EXPECT_TRUE(Consistent(pt, U("AB"), {0}));
  Undo(pt);
  EXPECT_TRUE(Consistent(pt, U("A\rB"), {0, 2}));
  Redo(pt);
  EXPECT_TRUE(Consistent(pt, U("AB"), {0}));
  Undo(pt);
  // Replacing a range holding the CR, and a CR typed by the user (which never breaks).
  ReplaceRange(pt, 0, 2, U("Z\r"));
  EXPECT_TRUE(Consistent(pt, U("Z\rB"), {0}));
  Undo(pt);
  EXPECT_TRUE(Consistent(pt, U("A\rB"), {0, 2}));
}

TEST(MappedText, ATruncatedFileGivesReadErrorsNotACrash) {
  QUORVEX_SKIP_WITHOUT_SIGBUS_GUARD();
  std::string bytes;
  while (bytes.size() < 3 * 65536) bytes += "some text \xC3\xA9 line\n";
  const std::string path = Fixture("shrinking.txt", bytes);
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, path), 1);
  const int64_t len = GetLength(pt);
  ASSERT_EQ(truncate(path.c_str(), 0), 0);  // another program cuts the file
  const std::u16string text = GetText(pt, len - 100, 100);
  EXPECT_EQ(text, std::u16string(100, u'\uFFFD'));
  EXPECT_EQ(pt.mappedReadError, 1);
  std::u16string out;
  EXPECT_FALSE(AppendTextRange(pt, 0, 10, out));
  EXPECT_EQ(CopyRangeToClipboard(pt, 0, 10), -1);
  EXPECT_EQ(SaveToFile(pt, QuorvexTest::TempDir() + "/copy.txt"), 0);
  EXPECT_NE(G_TextStoreLastError.find("cut short"), std::string::npos) << G_TextStoreLastError;
  // Edits in memory still work, and the table stays consistent in length.
  InsertText(pt, 0, U("ok"));
  EXPECT_EQ(GetText(pt, 0, 2), U("ok"));
  EXPECT_EQ(GetLength(pt), len + 2);
}

}  // namespace
