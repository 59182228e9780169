// Ordering of panel rows; see fs_sorting.h.
#include "filemanager/panels/fs_sorting.h"

#include <algorithm>

#include "core/text/text_case.h"
#include "core/text/text_utf.h"

namespace {

// Orders rows for SortFmEntries. CompareFmEntries settles the parent row and folders first, then
// the chosen column, and falls back on NaturalCompare for ties. NaturalCompare walks both names
// together, taking a digit run or one folded character from each at a time.
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The next character of a UTF-8 name, folded to lower case. Bytes that start no well-formed
// sequence stand for themselves above every character, so they still order.
uint32_t NextFolded(std::string_view s, size_t& i) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b >= 'A' && b <= 'Z' ? b + 32u : b;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  const int n = Utf8SequenceLength(bytes, int64_t(i), int64_t(s.size()));
  if (n == 1) {
    ++i;
    // Starts just past the last Unicode code point, 0x10FFFF, so a stray byte cannot equal a real
    // character.
    return 0x110000u + b;
  }
  const std::u16string lower = Utf16ToLower(Utf8ToUtf16(s.substr(i, size_t(n))));
  i += size_t(n);
  // Joins a surrogate pair into its code point, so D83D DE00 gives 0x1F600 and sorts above every
  // single-unit character.
  if (lower.size() == 2 && IsHighSurrogate(lower[0]))
    return 0x10000u + ((uint32_t(lower[0]) - 0xD800u) << 10) + (uint32_t(lower[1]) - 0xDC00u);
  return lower.empty() ? 0u : uint32_t(lower[0]);
}

int Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

int NaturalCompare(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      size_t ei = i, ej = j;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      // Leading zeros are skipped but one digit is kept, so "000" counts as "0". The longer
      // remaining run is then the larger number, and equal lengths compare as text; nothing is
      // converted, so long runs cannot overflow.
      size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      const int digits = a.substr(si, ei - si).compare(b.substr(sj, ej - sj));
      if (digits != 0) return Sign(digits);
      i = ei;
      j = ej;
      continue;
    }
    const uint32_t ca = NextFolded(a, i), cb = NextFolded(b, j);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  // Reached when the names differ at most in case or leading zeros: "a007" comes before "a7" by
  // bytes.
  return Sign(a.compare(b));
}

int CompareFmEntries(const FmEntry& a, const FmEntry& b, int64_t column, int64_t descending) {
  if (a.IsParent) return b.IsParent ? 0 : -1;
  if (b.IsParent) return 1;
  if (a.IsDir != b.IsDir) return a.IsDir ? -1 : 1;
  int r = 0;
  switch (column) {
    case 1: r = NaturalCompare(a.Ext, b.Ext); break;
    case 2: r = a.Size < b.Size ? -1 : (a.Size > b.Size ? 1 : 0); break;
    case 3: r = a.Modified < b.Modified ? -1 : (a.Modified > b.Modified ? 1 : 0); break;
    default: break;
  }
  if (r == 0) r = NaturalCompare(a.Name, b.Name);
  // The name tie-break is reversed along with the column; the parent and folder rules returned
  // earlier and are not.
  return descending ? -r : r;
}

void SortFmEntries(std::vector<FmEntry>& entries, int64_t column, int64_t descending) {
  if (entries.size() < 2) return;
  std::stable_sort(entries.begin(), entries.end(), [&](const FmEntry& x, const FmEntry& y) {
    return CompareFmEntries(x, y, column, descending) < 0;
  });
}
