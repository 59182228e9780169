// The line-break scans of mapped bytes against a plain byte loop, over every alignment and length
// that crosses the 16-byte and 64-byte rounds and the 255-round sums.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/buffer/line_feed_scan.h"
#include "core/buffer/scan_parts.h"

namespace {

// A CR LF pair counts once, at its LF. A CR in the last byte before `to` counts as a break even
// when an LF follows outside the range: "a\r\nb" gives 1 over 0..2 and also 1 over 0..4.
int64_t PlainCount(const std::string& t, int64_t from, int64_t to) {
  int64_t n = 0;
  for (int64_t i = from; i < to; ++i)
    n += t[size_t(i)] == '\n' || (t[size_t(i)] == '\r' && !(i + 1 < to && t[size_t(i) + 1] == '\n'));
  return n;
}

int64_t PlainFind(const std::string& t, int64_t from, int64_t to) {
  for (int64_t i = from; i < to; ++i)
    if (t[size_t(i)] == '\n' || t[size_t(i)] == '\r') return i;
  return to;
}

bool FindLoneCr(const std::string& t, int64_t from, int64_t end) {
  for (int64_t i = from; i < end; ++i)
    if (t[size_t(i)] == '\r' && !(i + 1 < end && t[size_t(i) + 1] == '\n')) return true;
  return false;
}

TEST(LineBreakScan, AgreesWithAByteLoop) {
  const int64_t minBefore = LargeFile_Buffer::G_ScanPartMinBytes;
  // The setting is global, so the old value goes back at the end for later tests.
  LargeFile_Buffer::G_ScanPartMinBytes = 512;  // several parts even for these few bytes
  std::mt19937 rnd(7);
  const char alphabet[] = {'a', '\n', '\r', 'b', '\r', '\n', 'x', '\0'};
  for (int trial = 0; trial < 200; ++trial) {
    std::string t(size_t(rnd() % 9000), 'a');
    // With density 1 every byte comes from the alphabet, half of it breaks; with 40 about one in
    // forty does, leaving long runs without any.
    const int density = 1 + int(rnd() % 40);
    for (char& c : t) c = rnd() % density == 0 ? alphabet[rnd() % 8] : 'z';
    const auto* bytes = reinterpret_cast<const unsigned char*>(t.data());
    // An empty text would make the modulo divide by zero.
    const int64_t from = t.empty() ? 0 : int64_t(rnd() % t.size()), to = int64_t(t.size());
    EXPECT_EQ(LargeFile_Buffer::CountLineBreaks(bytes, from, to), PlainCount(t, from, to)) << trial;
    EXPECT_EQ(LargeFile_Buffer::FindLineBreak(bytes, from, to), PlainFind(t, from, to)) << trial;
    // The starts after each break of a range inside the bytes (the byte after it still read).
    const int64_t end = int64_t(t.size()), cut = from + (end > from ? int64_t(rnd() % (end - from + 1)) : 0);
    std::vector<int64_t> starts, plain;
    int64_t lone = 0;
    for (int64_t i = from; i < cut; ++i) {
      // The look-ahead stops at end, not cut: in "a\r\nb" with cut 2 the CR is no break, since its
      // LF at 2 belongs to the next range.
      const bool cr = t[size_t(i)] == '\r' && !(i + 1 < end && t[size_t(i) + 1] == '\n');
      if (cr || t[size_t(i)] == '\n') plain.push_back(i + 1);
      lone += cr;
    }
    EXPECT_EQ(LargeFile_Buffer::CollectBreakStarts(bytes, from, cut, end, starts), lone) << trial;
    EXPECT_EQ(starts, plain) << trial;
    // Stays at cut when the range holds no lone CR.
    int64_t first = from;
    while (first < cut && !(t[size_t(first)] == '\r' && !(first + 1 < end && t[size_t(first) + 1] == '\n'))) ++first;
    EXPECT_EQ(LargeFile_Buffer::FindLoneCr(bytes, from, cut, end), first) << trial;
    // The two halves meet at cut and together cover from..end.
    EXPECT_EQ(LargeFile_Buffer::HoldsLoneCrInParts(bytes, from, end), lone > 0 || FindLoneCr(t, cut, end)) << trial;
  }
  // 4999 lone CRs plus one CR LF pair make 5000 breaks, over 312 rounds of 16 bytes, past the 255
  // limit.
  std::string crlf(5000, '\r');
  crlf.push_back('\n');
  EXPECT_EQ(LargeFile_Buffer::CountLineBreaks(reinterpret_cast<const unsigned char*>(crlf.data()), 0, 5001), 5000);
  LargeFile_Buffer::G_ScanPartMinBytes = minBefore;
}

}  // namespace
