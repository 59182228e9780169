// The quicksort and the radix sort over a CsvSortContext (see csv_sort.h for the ordering rule).
//
// Both are instantiated per key kind and direction so that the comparison inlines into the
// partition scans; that, and reading each pivot's keys once per partition, is where the time
// goes on ten million rows (the scans are bound by the random reads of item keys, which the
// scans prefetch a few positions ahead).
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "tabular/fields/csv_scan.h"
#include "tabular/sort/csv_sort.h"

namespace {

constexpr int kRangeStackSize = 1024;
constexpr int64_t kPrefetchSlots = 64;
constexpr int64_t kPrefetchData = 24;

// GCC 12 drops some __builtin_prefetch calls inside these loops as dead code (those behind two
// conditions in a row), so on x86-64 the instruction is written out.
inline void Prefetch(const void* p) {
#if defined(__x86_64__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p);
#endif
}

inline bool Canceled(const CsvSortContext* ctx) {
  if (ctx->cancelFlag && ctx->cancelFlag->load(std::memory_order_relaxed) != 0) return true;
  return ctx->cancelCallback && ctx->cancelCallback(ctx->cancelUserData) != 0;
}

int64_t NowMs(const CsvSortContext* ctx) {
  if (ctx->clockMs) return ctx->clockMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline int CompareRows(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Key kinds: Load() reads what a comparison needs of one item (once, for the pivot), Compare()
// orders an item against a loaded key, Prefetch() warms the cache for an item a few scan steps
// ahead. Item numbers outside 0..count-1 read as row 0 with an empty or zero key.
struct NumericKeys {
  struct Key {
    int64_t row;
    double value;
    int32_t remainder;
  };
  const CsvSortItem* items;
  int64_t count;
  explicit NumericKeys(const CsvSortContext* ctx) : items(ctx->items), count(items ? ctx->count : 0) {}
  Key Load(int64_t item) const {
    if (uint64_t(item) >= uint64_t(count)) return {0, 0.0, 0};
    return {items[item].docRow, items[item].numKey, items[item].numRemainder};
  }
  int Compare(int64_t item, const Key& p) const {
    const Key x = Load(item);
    if (x.value < p.value) return -1;
    if (x.value > p.value) return 1;
    if (x.value == p.value && x.remainder != p.remainder) return x.remainder < p.remainder ? -1 : 1;
    return CompareRows(x.row, p.row);
  }
  void PrefetchSlots(int64_t item) const {
    if (uint64_t(item) < uint64_t(count)) Prefetch(&items[item]);
  }
  void PrefetchData(int64_t) const {}
};

struct TextKeys {
  struct Key {
    int64_t row;
    const std::u16string* text;
  };
  const CsvSortItem* items;
  int64_t count;
  static inline const std::u16string kEmpty;
  explicit TextKeys(const CsvSortContext* ctx) : items(ctx->items), count(items ? ctx->count : 0) {}
  Key Load(int64_t item) const {
    if (uint64_t(item) >= uint64_t(count)) return {0, &kEmpty};
    return {items[item].docRow, &items[item].textKey};
  }
  int Compare(int64_t item, const Key& p) const {
    const Key x = Load(item);
    const int c = CompareCodePoints(*x.text, *p.text);
    if (c != 0) return c;
    return CompareRows(x.row, p.row);
  }
  // Code-point order, the order of UTF-8 bytes: at the first unit that differs, surrogates
  // (characters above U+FFFF) rank above U+E000..U+FFFF.
  static int CompareCodePoints(const std::u16string& a, const std::u16string& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    const char16_t* pa = a.data();
    const char16_t* pb = b.data();
    size_t i = 0;
    while (i < n && pa[i] == pb[i]) ++i;
    if (i == n) return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    auto rank = [](char16_t u) { return u >= 0xE000 ? uint32_t(u) - 0x800 : (u >= 0xD800 ? uint32_t(u) + 0x2000 : uint32_t(u)); };
    return rank(pa[i]) < rank(pb[i]) ? -1 : 1;
  }
  void PrefetchSlots(int64_t item) const {
    if (uint64_t(item) < uint64_t(count)) Prefetch(&items[item]);
  }
  void PrefetchData(int64_t item) const {
    if (uint64_t(item) < uint64_t(count)) Prefetch(items[item].textKey.data());
  }
};

struct ByteRangeKeys {
  // The rows (the pivot's too) and the quoted flags are read only when a comparison needs them:
  // a row on equal bytes, a flag when a quote shows up in the bytes compared. Most comparisons
  // then touch just the address, the length and the key bytes, which matters because every
  // item read is a cache (and often a TLB) miss on big inputs.
  struct Key {
    int64_t item;
    const unsigned char* bytes;
    int64_t length;
    bool doubles;  // flagged and holding a quote: reads "" as one quote
  };
  const CsvSortItem* items;
  const char* const* keyBytes;
  const int64_t* keyLengths;
  const int64_t* keyQuoted;
  int64_t count;
  explicit ByteRangeKeys(const CsvSortContext* ctx)
      : items(ctx->items), keyBytes(ctx->keyBytes), keyLengths(ctx->keyLengths), keyQuoted(ctx->keyQuoted),
        count(ctx->count) {}
  bool Valid(int64_t item) const { return uint64_t(item) < uint64_t(count); }
  int64_t Row(int64_t item) const { return Valid(item) && items ? items[item].docRow : 0; }
  bool Doubles(int64_t item, const unsigned char* bytes, int64_t length) const {
    return Valid(item) && keyQuoted && keyQuoted[item] && length >= 2 && CsvScan::HasQuote(bytes, length);
  }
  void Range(int64_t item, const unsigned char*& bytes, int64_t& length) const {
    bytes = nullptr;
    length = 0;
    if (!Valid(item) || !keyBytes || !keyLengths) return;
    bytes = reinterpret_cast<const unsigned char*>(keyBytes[item]);
    length = bytes && keyLengths[item] > 0 ? keyLengths[item] : 0;
  }
  Key Load(int64_t item) const {
    Key k{item, nullptr, 0, false};
    Range(item, k.bytes, k.length);
    k.doubles = Doubles(item, k.bytes, k.length);
    return k;
  }
  int Compare(int64_t item, const Key& p) const {
    const unsigned char* bytes;
    int64_t length;
    Range(item, bytes, length);
    // Plain byte order first; it is the answer unless a quote lies in the part compared.
    const int64_t common = length < p.length ? length : p.length;
    int64_t d = 0;
    while (d + 8 <= common) {
      uint64_t a, b;
      std::memcpy(&a, bytes + d, 8);
      std::memcpy(&b, p.bytes + d, 8);
      if (a != b) break;
      d += 8;
    }
    while (d < common && bytes[d] == p.bytes[d]) ++d;
    const int64_t seen = d < common ? d + 1 : common;
    if (CsvScan::HasQuote(bytes, seen) || CsvScan::HasQuote(p.bytes, seen)) {
      const int c = CsvScan::CompareKeyBytes(bytes, length, Doubles(item, bytes, length), p.bytes, p.length,
                                             p.doubles);
      if (c != 0) return c;
    } else if (d < common) {
      return bytes[d] < p.bytes[d] ? -1 : 1;
    } else if (length != p.length) {
      return length < p.length ? -1 : 1;
    }
    return CompareRows(Row(item), Row(p.item));
  }
  void PrefetchSlots(int64_t item) const {
    if (!Valid(item)) return;
    if (keyBytes) Prefetch(&keyBytes[item]);
    if (keyLengths) Prefetch(&keyLengths[item]);
  }
  void PrefetchData(int64_t item) const {
    if (Valid(item) && keyBytes) Prefetch(keyBytes[item]);
  }
};

template <typename Keys, bool Ascending>
int Quicksort(const CsvSortContext* ctx, int64_t lo, int64_t hi) {
  const Keys keys(ctx);
  int64_t* const order = ctx->order;
  int64_t stackLo[kRangeStackSize];
  int64_t stackHi[kRangeStackSize];
  int top = 0;
  stackLo[top] = lo;
  stackHi[top] = hi;
  ++top;
  const bool stepping = ctx->stepCallback != nullptr;
  int64_t lastStep = stepping ? NowMs(ctx) : 0;
  auto cmp = [&](int64_t item, const typename Keys::Key& pivot) {
    const int c = keys.Compare(item, pivot);
    return Ascending ? c : -c;
  };

  while (top > 0) {
    if (Canceled(ctx)) return 0;
    --top;
    int64_t L = stackLo[top];
    int64_t H = stackHi[top];
    while (L < H) {
      if (Canceled(ctx)) return 0;
      const int64_t mid = L + (H - L) / 2;
      const typename Keys::Key pivot = keys.Load(order[mid]);
      int64_t i = L;
      int64_t j = H;
      while (i <= j) {
        // The pivot stops both scans at first, and after a swap the swapped entries do, so
        // neither scan leaves L..H.
        // Prefetching runs two stages ahead: the per-item slots far ahead, then the data those
        // slots point to once they are in the cache.
        for (;;) {
          if (i + kPrefetchSlots <= H) keys.PrefetchSlots(order[i + kPrefetchSlots]);
          if (i + kPrefetchData <= H) keys.PrefetchData(order[i + kPrefetchData]);
          if (cmp(order[i], pivot) != -1) break;
          ++i;
        }
        for (;;) {
          if (j - kPrefetchSlots >= L) keys.PrefetchSlots(order[j - kPrefetchSlots]);
          if (j - kPrefetchData >= L) keys.PrefetchData(order[j - kPrefetchData]);
          if (cmp(order[j], pivot) != 1) break;
          --j;
        }
        if (i <= j) {
          const int64_t t = order[i];
          order[i] = order[j];
          order[j] = t;
          ++i;
          --j;
        }
      }
      if (stepping) {
        const int64_t now = NowMs(ctx);
        if (now - lastStep >= ctx->stepIntervalMs) {
          ctx->stepCallback();
          lastStep = NowMs(ctx);
        }
      }
      // Go on with the smaller part and keep the larger one: the stack stays below log2(n) + 1.
      if (j - L > H - i) {
        if (L < j) {
          if (top == kRangeStackSize) return 0;
          stackLo[top] = L;
          stackHi[top] = j;
          ++top;
        }
        L = i;
      } else {
        if (i < H) {
          if (top == kRangeStackSize) return 0;
          stackLo[top] = i;
          stackHi[top] = H;
          ++top;
        }
        H = j;
      }
    }
  }
  return 1;
}

template <typename Keys>
int QuicksortIn(const CsvSortContext* ctx, int64_t lo, int64_t hi, bool ascending) {
  return ascending ? Quicksort<Keys, true>(ctx, lo, hi) : Quicksort<Keys, false>(ctx, lo, hi);
}

// Doubles mapped to unsigned integers that compare in the doubles' order: negative values have
// every bit inverted, the others get the sign bit set.
inline uint64_t MapDouble(double v, bool ascending) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  bits = (bits >> 63) ? ~bits : (bits | (uint64_t(1) << 63));
  return ascending ? bits : ~bits;
}

struct RadixEntry {
  uint64_t key;
  int64_t item;
};

// One stable counting pass by byte `shift / 8` of the keys, from `from` into `to`; answers false
// (nothing moved) when every key has the same byte there, which leaves the order as it was.
bool RadixPass(const RadixEntry* from, RadixEntry* to, int64_t n, const int64_t* counts, int shift) {
  const int first = int((from[0].key >> shift) & 0xFF);
  if (counts[first] == n) return false;
  int64_t next[256];
  int64_t offset = 0;
  for (int v = 0; v < 256; ++v) {
    next[v] = offset;
    offset += counts[v];
  }
  for (int64_t t = 0; t < n; ++t) to[next[(from[t].key >> shift) & 0xFF]++] = from[t];
  return true;
}

// One stable sort of the n entries in *a by the low kBytes bytes of the keys `setKey(t)` gives
// them (it writes a[t] and answers its key): all byte histograms are counted in that one read of
// the keys, then one pass per byte, *a and *b swapping. False when the sort was cancelled.
template <int kBytes, class SetKey>
bool SortByKeyBytes(const CsvSortContext* ctx, RadixEntry*& a, RadixEntry*& b, int64_t n, int64_t (*counts)[256],
                    const SetKey& setKey) {
  std::memset(counts, 0, sizeof(int64_t) * 8 * 256);
  for (int64_t t = 0; t < n; ++t) {
    const uint64_t key = setKey(t);
    for (int k = 0; k < kBytes; ++k) ++counts[k][(key >> (8 * k)) & 0xFF];
  }
  for (int k = 0; k < kBytes; ++k) {
    if (RadixPass(a, b, n, counts[k], 8 * k)) std::swap(a, b);
    if (Canceled(ctx)) return false;
  }
  return true;
}

}  // namespace

int CsvSortItemsInPlaceWithData(const CsvSortContext* ctx, int64_t lo, int64_t hi, int numeric, int ascending) {
  if (!ctx) return 0;
  if (lo < 0) lo = 0;
  if (hi > ctx->count - 1) hi = ctx->count - 1;
  if (lo >= hi || !ctx->order) return 1;
  if (numeric) return QuicksortIn<NumericKeys>(ctx, lo, hi, ascending != 0);
  if (ctx->inBuffer) return QuicksortIn<ByteRangeKeys>(ctx, lo, hi, ascending != 0);
  return QuicksortIn<TextKeys>(ctx, lo, hi, ascending != 0);
}

int CsvSortNumericMappedRadixWithData(const CsvSortContext* ctx, int64_t lo, int64_t hi, int ascending) {
  if (!ctx) return 0;
  if (lo < 0) lo = 0;
  if (hi > ctx->count - 1) hi = ctx->count - 1;
  const int64_t n = hi - lo + 1;
  if (n <= 1 || !ctx->order) return 1;
  const bool asc = ascending != 0;
  const CsvSortItem* items = ctx->items;
  const int64_t itemCount = items ? ctx->count : 0;

  RadixEntry* a = new (std::nothrow) RadixEntry[size_t(n)];
  RadixEntry* b = new (std::nothrow) RadixEntry[size_t(n)];
  if (!a || !b) {
    delete[] a;
    delete[] b;
    return 0;
  }
  int result = 1;
  int64_t (*counts)[256] = new (std::nothrow) int64_t[8][256];
  if (!counts) result = 0;

  // Document rows first (low 32 bits; reversed for descending): the key passes are stable, so
  // rows stay in order among equal keys.
  result = result && SortByKeyBytes<4>(ctx, a, b, n, counts, [&](int64_t t) {
             const int64_t item = ctx->order[lo + t];
             const uint64_t row = uint64_t(uint64_t(item) < uint64_t(itemCount) ? items[item].docRow : 0) & 0xFFFFFFFFu;
             const uint64_t key = asc ? row : (0xFFFFFFFFu - row) & 0xFFFFFFFFu;
             a[t] = {key, item};
             return key;
           });
  // Then the remainders of exact integers (two bytes, offset so that they compare unsigned);
  // the passes over the doubles that follow keep this order among equal doubles.
  result = result && SortByKeyBytes<2>(ctx, a, b, n, counts, [&](int64_t t) {
             const int64_t item = a[t].item;
             const int32_t rest = uint64_t(item) < uint64_t(itemCount) ? items[item].numRemainder : 0;
             const uint64_t mapped = uint64_t(std::clamp(rest, int32_t(-0x8000), int32_t(0x7FFF)) + 0x8000);
             return a[t].key = asc ? mapped : 0xFFFFu - mapped;
           });
  result = result && SortByKeyBytes<8>(ctx, a, b, n, counts, [&](int64_t t) {
             const int64_t item = a[t].item;
             return a[t].key = MapDouble(uint64_t(item) < uint64_t(itemCount) ? items[item].numKey : 0.0, asc);
           });
  if (result)
    for (int64_t t = 0; t < n; ++t) ctx->order[lo + t] = a[t].item;
  delete[] counts;
  delete[] a;
  delete[] b;
  return result;
}
