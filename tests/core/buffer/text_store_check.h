// Shared checks of the text store tests: the piece-table invariants (see piece_table.cpp) held
// against the text the test expects, with the table's debug dump on failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "tests/support/file_bytes.h"

namespace TextStoreTest {

inline std::u16string U(const char* utf8) { return Utf8ToUtf16(utf8); }
inline std::string S(const std::u16string& s) { return Utf16ToUtf8(s); }

// Line starts of `text` where only LF breaks a line.
inline std::vector<int64_t> LfStarts(const std::u16string& text) {
  // The leading 0 is the first line's start, so an empty text still has one line. "a\nb\n" gives
  // 0, 2, 4, where 4 equals the text's length: the empty line after the last break.
  std::vector<int64_t> starts{0};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'\n') starts.push_back(int64_t(i) + 1);
  return starts;
}

// Invariants 1 to 4 with the expected text and line starts.
inline ::testing::AssertionResult Consistent(const Document_Core::PieceTable& pt, const std::u16string& text,
                                             const std::vector<int64_t>& starts) {
  auto fail = [&](const std::string& what) {
    return ::testing::AssertionFailure() << what << "\n" << Document_Core::DebugDump(pt);
  };
  int64_t sum = 0;
  for (const auto& p : pt.pieces) {
    // An empty piece changes neither the sum nor the text, so the checks below would not notice
    // it.
    if (p.length <= 0) return fail("invariant 1: a piece of length <= 0");
    sum += p.length;
  }
  if (sum != pt.length) return fail("invariant 1: piece lengths add up to " + std::to_string(sum));
  if (pt.length != int64_t(text.size()))
    return fail("length " + std::to_string(pt.length) + ", expected " + std::to_string(text.size()));
  const std::u16string got = Document_Core::GetText(pt, 0, pt.length);
  // Only the first 200 units are printed, so a difference further in has to be found from the
  // dump.
  if (got != text) return fail("text differs; expected \"" + S(text.substr(0, 200)) + "\"");
  // The count is stored apart from the starts, so an edit could update one and not the other.
  if (pt.lineCount != int64_t(pt.lineStarts.size())) return fail("invariant 3: lineCount != size");
  if (!(pt.lineStarts == starts)) {
    std::string exp;
    for (size_t i = 0; i < starts.size() && i < 64; ++i) exp += (i ? "," : "") + std::to_string(starts[i]);
    return fail("invariant 4: line starts differ; expected " + exp);
  }
  for (size_t i = 0; i < starts.size(); ++i) {
    if (Document_Core::LineFromPos(pt, starts[i]) != int64_t(i)) return fail("LineFromPos at a line start");
    if (starts[i] > 0 && Document_Core::LineFromPos(pt, starts[i] - 1) != int64_t(i) - 1)
      return fail("LineFromPos before a line start");
  }
  return ::testing::AssertionSuccess();
}

// Fits texts whose lines end in LF or CR LF; where a lone CR counts as a break, pass the starts
// explicitly.
inline ::testing::AssertionResult Consistent(const Document_Core::PieceTable& pt, const std::u16string& text) {
  return Consistent(pt, text, LfStarts(text));
}

inline void WriteFile(const std::string& path, const std::string& bytes) { QuorvexTest::WriteBytes(path, bytes); }
inline std::string ReadFile(const std::string& path) { return QuorvexTest::ReadBytes(path); }

}  // namespace TextStoreTest
