// Sorting and merging the compact keys; see csv_sort_records.h.
#include "tabular/sort/csv_sort_records.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Up to four sorted runs, merged by picking the smallest head each step.
template <typename Record, typename Compare>
void MergeSlices(const std::vector<std::vector<Record>>& slices, bool ascending, int32_t* out, Compare cmp) {
  // The total is needed before the first write, because a descending merge fills the output from
  // its end: with 5 records the smallest goes to out[4].
  size_t total = 0;
  for (const auto& s : slices) total += s.size();
  std::vector<const Record*> head, end;
  for (const auto& s : slices)
    if (!s.empty()) {
      head.push_back(s.data());
      end.push_back(s.data() + s.size());
    }
  size_t written = 0;
  auto put = [&](uint32_t row) {
    out[ascending ? written : total - 1 - written] = int32_t(row);
    ++written;
  };
  while (head.size() > 1) {
    size_t best = 0;
    for (size_t k = 1; k < head.size(); ++k)
      if (cmp(*head[k], *head[best]) < 0) best = k;
    put(head[best]->row);
    if (++head[best] == end[best]) {
      // A used-up run must leave before the next comparison, which would read past its end;
      // erasing the same index from both vectors keeps each head paired with its end.
      head.erase(head.begin() + std::ptrdiff_t(best));
      end.erase(end.begin() + std::ptrdiff_t(best));
    }
  }
  if (!head.empty())
    for (const Record* r = head[0]; r != end[0]; ++r) put(r->row);
}

}  // namespace

uint64_t CsvSortBytePrefix(const unsigned char* bytes, int64_t length, int64_t from) {
  uint64_t prefix = 0;
  const int64_t n = std::min<int64_t>(length - from, 8);
  // The first byte lands in the top bits, so integer order is byte order: "ab" gives
  // 0x6162000000000000. When `from` is at or past the length, the loop doesn't run and the prefix
  // is 0.
  for (int64_t i = 0; i < n; ++i) prefix |= uint64_t(bytes[from + i]) << (56 - 8 * i);
  return prefix;
}

CsvNumberSortRecord CsvNumberRecord(double value, int32_t remainder, uint32_t row) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Negative values have all bits flipped, so larger magnitudes sort lower; the others only gain
  // the top bit. -1.0 becomes 0x400FFFFFFFFFFFFF, below 1.0 at 0xBFF0000000000000. A negative zero
  // would land just below zero.
  bits = (bits >> 63) ? ~bits : (bits | (uint64_t(1) << 63));
  // Flipping the sign bit puts -1 (0x7FFFFFFF) below 0 (0x80000000).
  return {bits, uint32_t(remainder) ^ 0x80000000u, row};
}

int CompareCsvTextRecords(const CsvTextSortRecord& a, const CsvTextSortRecord& b) {
  if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
  if (a.prefix2 != b.prefix2) return a.prefix2 < b.prefix2 ? -1 : 1;
  // The prefixes agree on the first min(16, shorter length) bytes (zero padding is no byte).
  const uint32_t common = std::min(a.length, b.length);
  const uint32_t from = std::min<uint32_t>(common, 16);
  if (common > from) {
    const int c = std::memcmp(a.bytes + from, b.bytes + from, common - from);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  // Also separates a short key from one that continues with zero bytes, whose prefixes are equal.
  if (a.length != b.length) return a.length < b.length ? -1 : 1;
  return a.row < b.row ? -1 : (a.row > b.row ? 1 : 0);
}

int CompareCsvNumberRecords(const CsvNumberSortRecord& a, const CsvNumberSortRecord& b) {
  if (a.key != b.key) return a.key < b.key ? -1 : 1;
  if (a.rest != b.rest) return a.rest < b.rest ? -1 : 1;
  return a.row < b.row ? -1 : (a.row > b.row ? 1 : 0);
}

void SortCsvTextRecords(std::vector<CsvTextSortRecord>& records) {
  // std::sort is not stable; the row comparison is what orders equal keys.
  std::sort(records.begin(), records.end(),
            [](const CsvTextSortRecord& a, const CsvTextSortRecord& b) { return CompareCsvTextRecords(a, b) < 0; });
}

bool SortCsvNumberRecords(std::vector<CsvNumberSortRecord>& records) {
  const size_t n = records.size();
  if (n < 2) return true;
  CsvNumberSortRecord* spare = new (std::nothrow) CsvNumberSortRecord[n];
  if (!spare) return false;
  CsvNumberSortRecord* from = records.data();
  CsvNumberSortRecord* to = spare;
  // Byte histograms of the remainder (4 bytes) and the key (8 bytes), counted in one read.
  static thread_local size_t counts[12][256];
  // The table outlives the call, so counts from this thread's previous sort must be cleared.
  std::memset(counts, 0, sizeof counts);
  for (size_t t = 0; t < n; ++t) {
    for (int k = 0; k < 4; ++k) ++counts[k][(from[t].rest >> (8 * k)) & 0xFF];
    for (int k = 0; k < 8; ++k) ++counts[4 + k][(from[t].key >> (8 * k)) & 0xFF];
  }
  // Passes run from the least significant byte up, remainder before key, so the key's top byte,
  // placed last, decides first.
  for (int pass = 0; pass < 12; ++pass) {
    auto byteOf = [pass](const CsvNumberSortRecord& r) {
      return pass < 4 ? size_t((r.rest >> (8 * pass)) & 0xFF) : size_t((r.key >> (8 * (pass - 4))) & 0xFF);
    };
    // The counts hold for any order of the records, so one histogram serves all passes. A skipped
    // pass doesn't swap the buffers.
    if (counts[pass][byteOf(from[0])] == n) continue;  // every key has this byte: nothing moves
    size_t next[256];
    size_t offset = 0;
    for (int v = 0; v < 256; ++v) {
      // Each byte value gets its first output slot: counts 2, 0, 3 give 0, 2, 2.
      next[v] = offset;
      offset += counts[pass][v];
    }
    // Reading forward keeps records with the same byte in their earlier order, on which the later
    // passes rely.
    for (size_t t = 0; t < n; ++t) to[next[byteOf(from[t])]++] = from[t];
    std::swap(from, to);
  }
  // After an odd number of passes that moved records, the result lies in the spare buffer.
  if (from != records.data()) std::memcpy(records.data(), from, n * sizeof(CsvNumberSortRecord));
  delete[] spare;
  return true;
}

void MergeCsvTextSlices(const std::vector<std::vector<CsvTextSortRecord>>& slices, bool ascending, int32_t* out) {
  MergeSlices(slices, ascending, out, CompareCsvTextRecords);
}

void MergeCsvNumberSlices(const std::vector<std::vector<CsvNumberSortRecord>>& slices, bool ascending,
                          int32_t* out) {
  MergeSlices(slices, ascending, out, CompareCsvNumberRecords);
}
