// The encoding-error scan for each encoding family and the F4 stepping over its records.
#include "core/text/encodings/encoding_errors.h"

#include <gtest/gtest.h>

namespace {

// Runs ScanEncodingErrors over short byte strings in several encodings and compares the first
// record it lists field by field, then checks the cap on the list and the stepping through it.
// Each ScanCase row pairs an encoding id and its bytes with the expected first record and error
// total, and the parameterised test takes one row per run. The stepping test puts a scan's list
// and count into an EncodingErrorState, where StepEncodingErrorIndex moves currentIndex and
// EncodingErrorStatusText words the record it points at.
struct ScanCase {
  const char* name;
  TextEncodingId encoding;
  // Rows whose bytes contain NUL must build the string with an explicit length; from a plain
  // literal it would end at the first NUL.
  std::string bytes;
  // The first record: kind, offset, length, line, column, message (or kind 0: no record).
  int64_t kind, offset, length, line, column;
  std::u16string message;
  // Left empty, the hex dump of the record is not compared.
  std::u16string hex;
  // Counts all errors in the bytes, not only the one described: auto_is_utf8 has two stray bytes
  // and expects 2.
  int64_t total;
};

class EncodingErrorScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(EncodingErrorScan, ReportsTheFirstRecord) {
  const ScanCase& c = GetParam();
  std::vector<EncodingErrorRecord> list;
  const int64_t total = ScanEncodingErrors(c.encoding, reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                           int64_t(c.bytes.size()), list);
  EXPECT_EQ(total, c.total);
  // Has to be an assertion that stops the test, because list[0] below may be read only when the
  // list has the expected size.
  ASSERT_EQ(int64_t(list.size()), c.total);
  // Rows of kind 0 expect a total of 0, so the list is empty here and has no first record.
  if (c.kind == 0) return;
  const EncodingErrorRecord& r = list[0];
  EXPECT_EQ(r.kind, c.kind);
  EXPECT_EQ(r.offset, c.offset);
  EXPECT_EQ(r.length, c.length);
  EXPECT_EQ(r.line, c.line);
  EXPECT_EQ(r.column, c.column);
  EXPECT_EQ(r.message, c.message);
  if (!c.hex.empty()) {
    EXPECT_EQ(r.bytes, c.hex);
  }
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScanCase; without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodingErrorScan,
    ::testing::Values(
        ScanCase{"utf8_clean", 1, "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80\n", 0, 0, 0, 0, 0, u"", u"", 0},
        ScanCase{"utf8_cut_2", 1, "Hi\xC3", 7, 2, 1, 0, 2, u"Truncated 2-byte UTF-8 sequence at EOF", u"C3", 1},
        ScanCase{"utf8_overlong_2", 1, "\xC0\xAF", 4, 0, 2, 0, 0, u"Overlong UTF-8 encoding (2-byte ASCII)", u"C0 AF", 1},
        ScanCase{"utf8_bad_cont", 1, "\xC3\x28", 3, 0, 1, 0, 0, u"Invalid continuation byte in 2-byte UTF-8", u"C3", 1},
        ScanCase{"utf8_stray", 1, "\x80", 2, 0, 1, 0, 0, u"Stray UTF-8 continuation byte 0x80", u"80", 1},
        ScanCase{"utf8_surrogate", 1, "\xED\xA0\x80", 5, 0, 3, 0, 0, u"UTF-16 surrogate half in UTF-8", u"ED A0 80", 1},
        ScanCase{"utf8_f5", 1, "\xF5", 1, 0, 1, 0, 0, u"Invalid UTF-8 lead byte 0xF5", u"F5", 1},
        ScanCase{"utf8_cut_3", 1, "\xE2\x82", 7, 0, 2, 0, 0, u"Truncated 3-byte UTF-8 sequence at EOF", u"E2 82", 1},
        ScanCase{"utf8_overlong_3", 1, "\xE0\x80\x80", 4, 0, 3, 0, 0, u"Overlong 3-byte UTF-8 sequence", u"", 1},
        ScanCase{"utf8_above_max", 1, "\xF4\x90\x80\x80", 6, 0, 4, 0, 0, u"UTF-8 codepoint exceeds U+10FFFF", u"", 1},
        ScanCase{"utf8_line_column", 1, "ab\r\nc\xFF", 1, 5, 1, 1, 1, u"Invalid UTF-8 lead byte 0xFF", u"", 1},
        ScanCase{"auto_is_utf8", 0, "\x80\x80", 2, 0, 1, 0, 0, u"Stray UTF-8 continuation byte 0x80", u"", 2},
        ScanCase{"utf16_unpaired_high", 2, std::string("\x00\xD8\x41\x00", 4), 9, 0, 2, 0, 0,
                 u"Lone UTF-16 high surrogate (unpaired)", u"00 D8", 1},
        ScanCase{"utf16_high_at_eof", 2, std::string("\x00\xD8", 2), 9, 0, 2, 0, 0, u"Lone UTF-16 high surrogate at EOF",
                 u"", 1},
        ScanCase{"utf16_low", 2, std::string("\x00\xDC", 2), 10, 0, 2, 0, 0, u"Lone UTF-16 low surrogate (unpaired)", u"", 1},
        ScanCase{"utf16_odd", 2, std::string("\x41\x00\x42", 3), 8, 2, 1, 0, 1, u"Odd byte count in UTF-16 stream", u"42", 1},
        ScanCase{"utf16be_pair_ok", 3, std::string("\xD8\x3D\xDE\x00", 4), 0, 0, 0, 0, 0, u"", u"", 0},
        ScanCase{"sjis_bad_trail", 33, "\x82\x20", 12, 0, 2, 0, 0, u"Invalid Shift-JIS trail byte", u"82 20", 1},
        ScanCase{"sjis_cut", 33, "a\x93", 7, 1, 1, 0, 1, u"Truncated Shift-JIS multi-byte sequence at EOF", u"", 1},
        ScanCase{"sjis_bad_lead", 33, "\xFD", 1, 0, 1, 0, 0, u"Invalid Shift-JIS lead byte", u"", 1},
        ScanCase{"gb_bad_4", 35, "\x81\x30\x81\x20", 12, 0, 4, 0, 0, u"Invalid GB18030 4-byte sequence", u"", 1},
        ScanCase{"gb_cut_4", 35, "\x81\x30\x81", 7, 0, 3, 0, 0, u"Truncated 4-byte GB18030 sequence at EOF", u"", 1},
        ScanCase{"gb_bad_lead", 35, "\xFF", 1, 0, 1, 0, 0, u"Invalid GB18030 lead byte", u"", 1},
        ScanCase{"cp1252_gap", 12, "a\x81", 11, 1, 1, 0, 1, u"Unassigned byte 0x81 in codepage 1252", u"81", 1},
        ScanCase{"ansi_is_1252", 4, "\x8D", 11, 0, 1, 0, 0, u"Unassigned byte 0x8D in codepage 1252", u"", 1},
        ScanCase{"cp1253_hole", 13, "\xAA", 11, 0, 1, 0, 0, u"Unassigned byte 0xAA in codepage 1253", u"", 1},
        ScanCase{"eucjp_ok_then_bad", 34, "\xC6\xFC\xFF", 11, 2, 1, 0, 1, u"Unassigned byte 0xFF in codepage 20932", u"", 1},
        ScanCase{"koi8_clean", 20, "\xC1\xC2\xFF", 0, 0, 0, 0, 0, u"", u"", 0}));

// The return value is the full error count even when the list is cut short, so the two may differ.
TEST(EncodingErrorScanLimits, CountsEveryErrorButKeepsAtMostTheCap) {
  const std::string garbage(1000, '\x80');
  std::vector<EncodingErrorRecord> list;
  const auto* p = reinterpret_cast<const unsigned char*>(garbage.data());
  EXPECT_EQ(ScanEncodingErrors(1, p, 1000, list), 1000);
  EXPECT_EQ(list.size(), 1000u);
  // There is no line break in the input, so the column of the last record equals its index.
  EXPECT_EQ(list[999].column, 999);
  // The list still holds 1000 records from the scan before; ending with 10 shows that a scan
  // replaces the contents and does not append.
  EXPECT_EQ(ScanEncodingErrors(1, p, 1000, list, 10), 1000);
  EXPECT_EQ(list.size(), 10u);
  // A null buffer counts as no input whatever length is passed, and the old records are still
  // cleared.
  EXPECT_EQ(ScanEncodingErrors(1, nullptr, 5, list), 0);
  EXPECT_TRUE(list.empty());
}

TEST(EncodingErrorStepping, NextWrapsAndPreviousStartsAtTheLast) {
  // The spaces are valid, so the three stray bytes give separate records at offsets 0, 2 and 4.
  const std::string bytes = "\x80 \x80 \x80";
  EncodingErrorState state;
  state.count = ScanEncodingErrors(1, reinterpret_cast<const unsigned char*>(bytes.data()), 5, state.list);
  ASSERT_EQ(state.count, 3);
  std::vector<int64_t> visited;
  for (int k = 0; k < 4; ++k) {
    ASSERT_NE(StepEncodingErrorIndex(state, Cmd_NextEncodingError), nullptr);
    // currentIndex counts from 0; adding 1 gives the position as the status text shows it.
    visited.push_back(state.currentIndex + 1);
  }
  EXPECT_EQ(visited, (std::vector<int64_t>{1, 2, 3, 1}));
  // The fourth step has wrapped from index 2 to 0, so the text names record 1 of 3; the position
  // counts from 1 but the offset from 0.
  EXPECT_EQ(EncodingErrorStatusText(state), u"Encoding Error [1/3] (offset 0): Stray UTF-8 continuation byte 0x80");

  // With -1 no record is current, so Previous goes to the last one, index 2 of three.
  state.currentIndex = -1;
  ASSERT_NE(StepEncodingErrorIndex(state, Cmd_PreviousEncodingError), nullptr);
  EXPECT_EQ(state.currentIndex, 2);
  EXPECT_EQ(EncodingErrorStatusText(state), u"Encoding Error [3/3] (offset 4): Stray UTF-8 continuation byte 0x80");

  EncodingErrorState empty;
  EXPECT_EQ(StepEncodingErrorIndex(empty, Cmd_NextEncodingError), nullptr);
}

}  // namespace
