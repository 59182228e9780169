// The sort kernels: the ordering rule with its tie-break and direction, where the radix kernel
// differs on signed zeros and NaNs, agreement of all key modes on large random data with ties,
// cancellation, the step callback's pacing and the benchmark context builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "tabular/sort/csv_sort.h"
#include "tabular/sort/csv_sort_keys.h"
#include "tabular/session_active.h"
#include "tabular/tabular_slots.h"

namespace {

// Rows to sort, with the in-buffer key arrays pointing into one UTF-8 buffer.
struct SortData {
  // Parallel to keyLengths, keyQuoted and keyOffsets: index i means the same row in each, so rows
  // are added through Add alone.
  std::vector<CsvSortItem> items;
  // Holds indexes into items, not document rows. The kernels permute this array and leave the
  // items where they are.
  std::vector<int64_t> order;
  std::string buffer;
  std::vector<const char*> keyBytes;
  std::vector<int64_t> keyLengths;
  std::vector<int64_t> keyQuoted;

  // Without a raw key the in-buffer key is the UTF-8 form of the text, so one call feeds both
  // kinds of text kernel. A raw key given with an empty text exists for the in-buffer kernel
  // alone.
  void Add(int64_t row, std::u16string text, double num, std::string rawKey = {}, int64_t quoted = 0) {
    if (rawKey.empty() && !text.empty()) rawKey = Utf16ToUtf8(text);
    items.push_back({row, std::move(text), num});
    keyLengths.push_back(int64_t(rawKey.size()));
    keyQuoted.push_back(quoted);
    // Taken before the append below, since the buffer's size at this moment is where the new key
    // starts.
    keyOffsets.push_back(buffer.size());
    buffer += rawKey;
  }
  // Puts the order back to 0, 1, 2 and so on, and hands out pointers into this object's vectors.
  // Call it after the last Add, because a later one may move the vectors, and call it again before
  // a kernel that should start from unsorted rows.
  CsvSortContext Context(bool inBuffer = false) {
    order.resize(items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int64_t(i);
    keyBytes.clear();
    // Pointers are made from the offsets only now, because the buffer may have been moved by any
    // append before this.
    for (size_t off : keyOffsets) keyBytes.push_back(buffer.data() + off);
    CsvSortContext ctx;
    ctx.items = items.data();
    ctx.order = order.data();
    ctx.keyBytes = keyBytes.data();
    ctx.keyLengths = keyLengths.data();
    ctx.keyQuoted = keyQuoted.data();
    ctx.count = int64_t(items.size());
    ctx.inBuffer = inBuffer ? 1 : 0;
    return ctx;
  }
  // Document rows in the present order. Tests that care about the item indexes themselves read
  // order directly.
  std::vector<int64_t> Rows() const {
    std::vector<int64_t> rows;
    for (int64_t item : order) rows.push_back(items[size_t(item)].docRow);
    return rows;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (int64_t item : order) texts.push_back(Utf16ToUtf8(items[size_t(item)].textKey));
    return texts;
  }
  std::vector<size_t> keyOffsets;
};

// The first three run the same quicksort on different keys; Radix is a separate kernel for
// numbers.
enum class Kernel { QuickText, QuickInBuffer, QuickNumeric, Radix };

// The two text cases set inBuffer themselves and so override what Context was given. lo and hi are
// inclusive positions in order. The result is the kernel's own: 1 when the range is sorted, 0 when
// it was canceled.
int RunKernel(Kernel k, CsvSortContext& ctx, int64_t lo, int64_t hi, bool ascending) {
  switch (k) {
    case Kernel::QuickText:
      ctx.inBuffer = 0;
      return CsvSortItemsInPlaceWithData(&ctx, lo, hi, 0, ascending);
    case Kernel::QuickInBuffer:
      ctx.inBuffer = 1;
      return CsvSortItemsInPlaceWithData(&ctx, lo, hi, 0, ascending);
    case Kernel::QuickNumeric:
      return CsvSortItemsInPlaceWithData(&ctx, lo, hi, 1, ascending);
    case Kernel::Radix:
      return CsvSortNumericMappedRadixWithData(&ctx, lo, hi, ascending);
  }
  return -1;
}

// Capitals come before small letters, "10" before "9", a prefix before the longer key, and the
// accented letter last, since its UTF-8 bytes lie above ASCII. The descending run starts from the
// ascending result, and with no equal keys it must be the exact reverse.
TEST(CsvSort, TextKeysFollowCodeUnitsWithoutLocale) {
  for (Kernel k : {Kernel::QuickText, Kernel::QuickInBuffer}) {
    SortData d;
    d.Add(0, u"b", 0);
    d.Add(1, u"A", 0);
    d.Add(2, u"a", 0);
    d.Add(3, u"B", 0);
    d.Add(4, u"10", 0);
    d.Add(5, u"9", 0);
    d.Add(6, u"", 0);
    d.Add(7, u"\u00E9", 0);
    d.Add(8, u"ab", 0);
    CsvSortContext ctx = d.Context();
    EXPECT_EQ(RunKernel(k, ctx, 0, ctx.count - 1, true), 1);
    EXPECT_EQ(d.Texts(), (std::vector<std::string>{"", "10", "9", "A", "B", "a", "ab", "b", "\xC3\xA9"}));
    EXPECT_EQ(RunKernel(k, ctx, 0, ctx.count - 1, false), 1);
    EXPECT_EQ(d.Texts(), (std::vector<std::string>{"\xC3\xA9", "b", "ab", "a", "B", "A", "9", "10", ""}));
  }
}

// Compared raw, the second quote of the first key would meet the b of the second key, and a quote
// is below b, so row 0 would come first. Read as one quote, c meets b and row 1 leads.
TEST(CsvSort, InBufferKeysReadDoubledQuotesAsOne) {
  SortData d;
  d.Add(0, u"", 0, "a\"\"c", 1);  // the inside of "a""c": reads a"c
  d.Add(1, u"", 0, "a\"b", 0);
  d.Add(2, u"", 0, "a#", 0);      // '#' sorts after '"'
  CsvSortContext ctx = d.Context(true);
  EXPECT_EQ(RunKernel(Kernel::QuickInBuffer, ctx, 0, 2, true), 1);
  EXPECT_EQ(d.Rows(), (std::vector<int64_t>{1, 0, 2}));
}

// The rows are added as 7, 3, 5, so a kernel that broke ties by item index or by insertion order
// would show it. The direction applies to the tie-break as well: 3, 5, 7 going up and 7, 5, 3
// going down.
TEST(CsvSort, EqualKeysGoByDocumentRowInTheSortDirection) {
  for (Kernel k : {Kernel::QuickText, Kernel::QuickInBuffer, Kernel::QuickNumeric, Kernel::Radix}) {
    SortData d;
    d.Add(7, u"same", 1.0);
    d.Add(3, u"same", 1.0);
    d.Add(5, u"same", 1.0);
    CsvSortContext ctx = d.Context();
    EXPECT_EQ(RunKernel(k, ctx, 0, 2, true), 1);
    EXPECT_EQ(d.Rows(), (std::vector<int64_t>{3, 5, 7})) << int(k);
    EXPECT_EQ(RunKernel(k, ctx, 0, 2, false), 1);
    EXPECT_EQ(d.Rows(), (std::vector<int64_t>{7, 5, 3})) << int(k);
  }
}

// The radix kernel tells -0.0 from 0.0 and puts it first, while the quicksort compares them as
// equal and falls back to the document row.
TEST(CsvSort, SignedZerosAndNaNsDifferOnlyWhereDocumented) {
  const double inf = std::numeric_limits<double>::infinity();
  SortData d;
  d.Add(0, u"", -1.5);
  d.Add(1, u"", 0.0);
  d.Add(2, u"", -0.0);
  d.Add(3, u"", 2.0);
  d.Add(4, u"", inf);
  CsvSortContext ctx = d.Context();
  EXPECT_EQ(RunKernel(Kernel::Radix, ctx, 0, 4, true), 1);
  EXPECT_EQ(d.Rows(), (std::vector<int64_t>{0, 2, 1, 3, 4}));  // -1.5, -0.0, 0.0, 2, inf
  EXPECT_EQ(RunKernel(Kernel::QuickNumeric, ctx, 0, 4, true), 1);
  EXPECT_EQ(d.Rows(), (std::vector<int64_t>{0, 1, 2, 3, 4}));  // the zeros tie: row order
  EXPECT_EQ(RunKernel(Kernel::QuickNumeric, ctx, 0, 4, false), 1);
  EXPECT_EQ(d.Rows(), (std::vector<int64_t>{4, 3, 2, 1, 0}));

  SortData n;
  // copysign makes the sign bit explicit, since the radix kernel places a NaN by its sign: below
  // -inf when negative, above inf when positive.
  n.Add(0, u"", std::copysign(std::nan(""), -1.0));
  n.Add(1, u"", inf);
  n.Add(2, u"", std::nan(""));
  n.Add(3, u"", -inf);
  n.Add(4, u"", 0.0);
  ctx = n.Context();
  EXPECT_EQ(RunKernel(Kernel::Radix, ctx, 0, 4, true), 1);
  EXPECT_EQ(n.Rows(), (std::vector<int64_t>{0, 3, 4, 1, 2}));  // -NaN, -inf, 0, inf, NaN
  EXPECT_EQ(RunKernel(Kernel::Radix, ctx, 0, 4, false), 1);
  EXPECT_EQ(n.Rows(), (std::vector<int64_t>{2, 1, 4, 3, 0}));
  // The quicksort stays inside its range whatever NaN does to the order.
  EXPECT_EQ(RunKernel(Kernel::QuickNumeric, ctx, 0, 4, true), 1);
  // NaN compares false with every number, so the quicksort has no defined order here. Sorting the
  // rows afterwards checks just that each one is still there once.
  std::vector<int64_t> rows = n.Rows();
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<int64_t>{0, 1, 2, 3, 4}));
}

// Both keys are 5.0, so the rows decide. The radix kernel sees 2^32 + 1 as 1, which is below 2,
// and lists item 0 first; the quicksort compares the full rows and lists item 1 first. The
// expected values are item indexes.
TEST(CsvSort, RadixComparesRowsByTheirLow32Bits) {
  SortData d;
  d.Add((int64_t(1) << 32) + 1, u"", 5.0);  // low bits 1
  d.Add(2, u"", 5.0);
  CsvSortContext ctx = d.Context();
  EXPECT_EQ(RunKernel(Kernel::Radix, ctx, 0, 1, true), 1);
  EXPECT_EQ(d.order, (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(RunKernel(Kernel::QuickNumeric, ctx, 0, 1, true), 1);
  EXPECT_EQ(d.order, (std::vector<int64_t>{1, 0}));
}

TEST(CsvSort, AllModesAgreeOnLargeRandomDataWithTies) {
  std::mt19937_64 rng(20261221);
  SortData d;
  const int kRows = 100000;
  for (int i = 0; i < kRows; ++i) {
    // Few distinct values, so that most keys tie; rows are not in item order.
    const int v = int(rng() % 500) - 250;
    // 7919 shares no factor with 100000, so this walks through each document row exactly once in
    // scrambled order. Unique rows make the order by key and row total, which is why plain
    // std::sort is enough for the reference.
    const int64_t row = int64_t((uint64_t(i) * 7919) % kRows);
    std::u16string text = Utf8ToUtf16("k" + std::to_string(v % 97) + (v % 3 == 0 ? "\xC3\xA9" : ""));
    // Quarters are exact in a double, so keys made from equal v are equal to the bit.
    d.Add(row, text, v / 4.0);
  }
  for (bool asc : {true, false}) {
    SCOPED_TRACE(asc ? "ascending" : "descending");
    CsvSortContext ctx = d.Context();
    ASSERT_EQ(RunKernel(Kernel::QuickNumeric, ctx, 0, kRows - 1, asc), 1);
    // Copied, because the next Context call resets d.order for the radix run.
    const std::vector<int64_t> quick = d.order;
    ctx = d.Context();
    ASSERT_EQ(RunKernel(Kernel::Radix, ctx, 0, kRows - 1, asc), 1);
    EXPECT_TRUE(d.order == quick);

    // The reference: a stable sort by (key, row) in the direction.
    std::vector<int64_t> ref(static_cast<size_t>(kRows));
    for (int i = 0; i < kRows; ++i) ref[size_t(i)] = i;
    auto byNumber = [&](int64_t a, int64_t b) {
      const auto& x = d.items[size_t(a)];
      const auto& y = d.items[size_t(b)];
      if (x.numKey != y.numKey) return asc ? x.numKey < y.numKey : x.numKey > y.numKey;
      return asc ? x.docRow < y.docRow : x.docRow > y.docRow;
    };
    std::sort(ref.begin(), ref.end(), byNumber);
    EXPECT_TRUE(quick == ref);

    ctx = d.Context();
    ASSERT_EQ(RunKernel(Kernel::QuickText, ctx, 0, kRows - 1, asc), 1);
    const std::vector<int64_t> text = d.order;
    ctx = d.Context();
    ASSERT_EQ(RunKernel(Kernel::QuickInBuffer, ctx, 0, kRows - 1, asc), 1);
    EXPECT_TRUE(d.order == text);  // UTF-8 byte order equals UTF-16 order below the surrogates
    auto byText = [&](int64_t a, int64_t b) {
      const auto& x = d.items[size_t(a)];
      const auto& y = d.items[size_t(b)];
      if (x.textKey != y.textKey) return asc ? x.textKey < y.textKey : x.textKey > y.textKey;
      return asc ? x.docRow < y.docRow : x.docRow > y.docRow;
    };
    std::sort(ref.begin(), ref.end(), byText);
    EXPECT_TRUE(text == ref);
  }
}

// Regression: numeric keys held as doubles put 64-bit integers above 2^53 out of order (most
// rows of such a column differed from `sort -n`). The keys as the collection reads them from
// the bytes, sorted by both numeric kernels, against the exact order of the values.
TEST(CsvSort, IntegersOf64BitsSortExactlyAndMixWithFractionsByValue) {
  std::mt19937_64 rng(63);
  SortData d;
  std::vector<long double> exact;  // 64-bit mantissa: every value below holds exactly
  std::vector<std::string> texts;
  const int kRows = 100000;
  for (int i = 0; i < kRows; ++i) {
    std::string text;
    const uint64_t pick = rng() % 10;
    if (pick < 3) {
      // Such values lie closer together than neighbouring doubles do at this size, so many of them
      // round to the same double.
      text = std::to_string(int64_t((uint64_t(1) << 63) - 1 - rng() % 3000));  // up to 2^63 - 1
    } else if (pick < 6) {
      text = std::to_string(int64_t((uint64_t(1) << 53) + rng() % 5000) * (rng() % 2 ? 1 : -1));
    } else if (pick < 7) {
      text = std::to_string(~uint64_t(0) - rng() % 3000);  // up to 2^64 - 1
    } else if (pick < 8) {
      text = "-" + std::to_string((uint64_t(1) << 63) - rng() % 3);  // down to -2^63
    } else if (pick < 9) {
      text = std::to_string(int64_t(rng() % 2000) - 1000) + "." + std::to_string(rng() % 10) + "5";  // fractions
    } else {
      // The shift of 1 to 63 bits spreads the values over all magnitudes, and since it is at least
      // 1 the result fits a signed 64-bit integer before the sign is applied.
      text = std::to_string(int64_t(rng() >> (1 + rng() % 63)) * (rng() % 2 ? 1 : -1));
    }
    texts.push_back(text);
    exact.push_back(std::strtold(text.c_str(), nullptr));
  }
  for (int i = 0; i < kRows; ++i) {
    d.Add(i, u"", 0.0, texts[size_t(i)]);
    // The reference is used up before the next Add, which may move the items.
    CsvSortItem& item = d.items.back();
    // 2^53 + 1 has no double of its own and rounds to 2^53, so numKey alone would make the two
    // tie. The remainder is filled along with it, and the kernels get both parts through the item.
    ASSERT_EQ(CsvNumericSortKeyBytes(texts[size_t(i)].data(), int64_t(texts[size_t(i)].size()), 0, &item.numKey,
                                     &item.numRemainder),
              1)
        << texts[size_t(i)];
  }
  for (bool asc : {true, false}) {
    SCOPED_TRACE(asc ? "ascending" : "descending");
    std::vector<int64_t> ref(static_cast<size_t>(kRows));
    for (int i = 0; i < kRows; ++i) ref[size_t(i)] = i;
    // ref starts in row order and the sort is stable, so equal values stay in ascending rows in
    // either direction; the descending case is put right below.
    std::stable_sort(ref.begin(), ref.end(), [&](int64_t a, int64_t b) {
      return asc ? exact[size_t(a)] < exact[size_t(b)] : exact[size_t(a)] > exact[size_t(b)];
    });
    if (!asc) {  // equal values list from the last row to the first
      // Each round takes one run of equal values, from i up to but not including j, and reverses
      // it: rows 4 and 9 with the same value become 9, 4. The value at i equals itself, so j moves
      // at least one step and the loop ends.
      for (size_t i = 0; i < ref.size();) {
        size_t j = i;
        while (j < ref.size() && exact[size_t(ref[j])] == exact[size_t(ref[i])]) ++j;
        std::reverse(ref.begin() + std::ptrdiff_t(i), ref.begin() + std::ptrdiff_t(j));
        i = j;
      }
    }
    for (Kernel k : {Kernel::Radix, Kernel::QuickNumeric}) {
      CsvSortContext ctx = d.Context();
      ASSERT_EQ(RunKernel(k, ctx, 0, kRows - 1, asc), 1);
      // Counting the misplaced rows gives one message with a number instead of up to 100000
      // separate failures.
      size_t outOfPlace = 0;
      for (size_t i = 0; i < ref.size(); ++i) outOfPlace += d.order[i] != ref[i] ? 1 : 0;
      EXPECT_EQ(outOfPlace, 0u) << (k == Kernel::Radix ? "radix" : "quicksort");
    }
  }
}

// lo and hi are positions in order, not document rows. Sorting 1 to 3 leaves position 0 alone,
// which is how a header can stay on top even though its key, 99 or zzz, would sort last.
TEST(CsvSort, SortsOnlyTheGivenRange) {
  for (Kernel k : {Kernel::QuickText, Kernel::QuickNumeric, Kernel::Radix}) {
    SortData d;
    d.Add(0, u"zzz header", 99);
    d.Add(1, u"c", 3);
    d.Add(2, u"a", 1);
    d.Add(3, u"b", 2);
    CsvSortContext ctx = d.Context();
    EXPECT_EQ(RunKernel(k, ctx, 1, 3, true), 1);
    EXPECT_EQ(d.Rows(), (std::vector<int64_t>{0, 2, 3, 1})) << int(k);
    // One position, or lo above hi: sorted, untouched.
    EXPECT_EQ(RunKernel(k, ctx, 2, 2, false), 1);
    EXPECT_EQ(RunKernel(k, ctx, 3, 1, false), 1);
    EXPECT_EQ(d.Rows(), (std::vector<int64_t>{0, 2, 3, 1}));
    // A range beyond the arrays touches nothing outside them.
    EXPECT_EQ(RunKernel(k, ctx, -5, 100, false), 1);
    EXPECT_EQ(d.Rows(), (std::vector<int64_t>{0, 1, 3, 2}));
  }
  EXPECT_EQ(CsvSortItemsInPlaceWithData(nullptr, 0, 5, 0, 1), 0);
  EXPECT_EQ(CsvSortNumericMappedRadixWithData(nullptr, 0, 5, 1), 0);
}

int CancelAlways(int64_t) { return 1; }
// The callback receives only the token, so the test says through this global which token counts as
// canceled.
int64_t gCancelToken = -1;
int CancelWhenToken(int64_t token) { return token == gCancelToken ? 1 : 0; }

TEST(CsvSort, APresetCancelStopsEitherKernel) {
  for (Kernel k : {Kernel::QuickText, Kernel::QuickNumeric, Kernel::Radix}) {
    SortData d;
    // The number in the key falls as the row rises, so the kernels have real work to do when the
    // cancel arrives.
    for (int i = 0; i < 50; ++i) d.Add(i, u"k" + FormatIntU16(50 - i), 50 - i);
    std::atomic<int64_t> flag{1};
    CsvSortContext ctx = d.Context();
    ctx.cancelFlag = &flag;
    EXPECT_EQ(RunKernel(k, ctx, 0, 49, true), 0) << int(k);
    std::vector<int64_t> rows = d.Rows();
    std::sort(rows.begin(), rows.end());
    // A canceled kernel may leave the rows in any order, but each must still occur once, because
    // the order array is changed in place.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(rows[size_t(i)], i);  // a permutation, nothing lost

    // A new context drops the flag set above, so the 0 below can come from the callback alone.
    ctx = d.Context();
    ctx.cancelCallback = CancelAlways;
    EXPECT_EQ(RunKernel(k, ctx, 0, 49, true), 0) << int(k);

    ctx = d.Context();
    ctx.cancelCallback = CancelWhenToken;
    // The kernel hands this value to the callback as its token. With 40 canceled the sort
    // finishes, with 41 it stops.
    ctx.cancelUserData = 41;
    gCancelToken = 40;  // another operation's token: not canceled
    EXPECT_EQ(RunKernel(k, ctx, 0, 49, true), 1) << int(k);
    gCancelToken = 41;
    EXPECT_EQ(RunKernel(k, ctx, 0, 49, true), 0) << int(k);
  }
}

int64_t gClock = 0;
std::vector<int64_t> gSteps;
// Time is the number of readings, so the pacing test does not depend on the speed of the machine.
int64_t TickingClock() { return gClock++; }  // every reading advances one millisecond
// gClock is already one past the last reading here; that offset is the same for each step and
// drops out of the differences.
void RecordStep() { gSteps.push_back(gClock); }

// At one millisecond a reading, consecutive steps must lie at least 12 readings apart. The last
// check is the other bound, half of the possible windows, since a step can fall due while the
// kernel is not reading the clock.
TEST(CsvSort, StepCallbackIsPacedByTheClock) {
  SortData d;
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) d.Add(i, u"", double(rng() % 1000));
  CsvSortContext ctx = d.Context();
  gClock = 0;
  gSteps.clear();
  ctx.stepCallback = RecordStep;
  ctx.clockMs = TickingClock;
  ASSERT_EQ(RunKernel(Kernel::QuickNumeric, ctx, 0, 1999, true), 1);
  ASSERT_GT(gSteps.size(), 10u);
  for (size_t i = 1; i < gSteps.size(); ++i) EXPECT_GE(gSteps[i] - gSteps[i - 1], 12) << i;
  // A sort that runs long enough steps at least once per 12 ms window, give or take a partition.
  EXPECT_GE(int64_t(gSteps.size()), gClock / 12 / 2);
}

// With one item, index 0 is the only valid one. Reads elsewhere answer 0, an empty text or a null
// pointer, and writes elsewhere are dropped.
TEST(CsvSort, AccessorsNeverReachOutsideTheArrays) {
  SortData d;
  d.Add(10, u"x", 1.5, "xb", 1);
  CsvSortContext ctx = d.Context();
  EXPECT_EQ(CsvSortCtx_OrderAt(&ctx, 0), 0);
  EXPECT_EQ(CsvSortCtx_OrderAt(&ctx, 1), 0);
  EXPECT_EQ(CsvSortCtx_OrderAt(nullptr, 0), 0);
  // The position is checked but the value is not: 5 is stored although there is just one item.
  CsvSortCtx_SetOrder(&ctx, 0, 5);
  EXPECT_EQ(CsvSortCtx_OrderAt(&ctx, 0), 5);
  CsvSortCtx_SetOrder(&ctx, 1, 7);
  CsvSortCtx_SetOrder(&ctx, -1, 7);
  // A swap with one position outside the array does nothing at all, so position 0 still holds 5.
  CsvSortCtx_SwapOrder(&ctx, 0, 1);
  EXPECT_EQ(d.order[0], 5);
  EXPECT_EQ(CsvSortCtx_DocRow(&ctx, 0), 10);
  EXPECT_EQ(CsvSortCtx_DocRow(&ctx, 1), 0);
  EXPECT_EQ(CsvSortCtx_TextKey(&ctx, 0), u"x");
  EXPECT_EQ(CsvSortCtx_TextKey(&ctx, -1), u"");
  EXPECT_EQ(CsvSortCtx_NumKey(&ctx, 0), 1.5);
  EXPECT_EQ(CsvSortCtx_NumKey(&ctx, 3), 0.0);
  EXPECT_EQ(CsvSortCtx_KeyLength(&ctx, 0), 2);
  EXPECT_EQ(CsvSortCtx_KeyQuoted(&ctx, 0), 1);
  // The pointer leads into the shared key buffer, so the key's end comes from its length and not
  // from a terminator.
  EXPECT_EQ(std::string(CsvSortCtx_KeyBytes(&ctx, 0), 2), "xb");
  EXPECT_EQ(CsvSortCtx_KeyBytes(&ctx, 1), nullptr);
  // An optional array that is absent reads as 0 even for a valid index.
  ctx.keyLengths = nullptr;
  EXPECT_EQ(CsvSortCtx_KeyLength(&ctx, 0), 0);
  // A null context counts as canceled, in line with the 0 that both kernels return for one.
  EXPECT_EQ(CsvSortCtx_IsCanceled(nullptr), 1);
  EXPECT_EQ(CsvSortCtx_IsCanceled(&ctx), 0);
  CsvSortCtx_Step(&ctx);  // no callback: nothing
}

TEST(CsvSort, BenchmarkContextComesFromTheProgramWideArrays) {
  CsvSortContext ctx;
  G_CsvSortKeyArraysSlot = nullptr;
  EXPECT_EQ(InitCsvSortContext(&ctx, 9), 0);  // nothing allocated yet
  EXPECT_EQ(InitCsvSortContext(nullptr, 9), 0);

  // Static, so that the lambda put into the slot can use it without a capture.
  static SortData d;
  d = SortData{};  // the slot below reads it; a repeated run starts from nothing again
  d.Add(0, u"a", 0, "a");
  d.Add(1, u"b", 0, "b");
  // Called for its side effects: it fills order and keyBytes, which the slot's lambda reads. The
  // returned context is not needed.
  d.Context();
  static std::atomic<int64_t> flag{0};
  G_CsvSortKeyArraysSlot = [] {
    CsvSortKeyArrays k;
    k.items = d.items.data();
    k.order = d.order.data();
    k.orderCount = int64_t(d.order.size());
    k.keyBytes = d.keyBytes.data();
    k.keyLengths = d.keyLengths.data();
    k.keyQuoted = d.keyQuoted.data();
    k.inBufferKeys = 1;
    k.cancelFlag = &flag;
    return k;
  };
  G_HasMainEditorCanvasSlot = nullptr;
  ASSERT_EQ(InitCsvSortContext(&ctx, 9), 1);
  EXPECT_EQ(ctx.count, 2);
  EXPECT_EQ(ctx.inBuffer, 1);
  EXPECT_EQ(ctx.cancelUserData, 9);
  EXPECT_EQ(ctx.cancelFlag, &flag);
  // The token 9 given to Init becomes cancelUserData, which is the argument this callback
  // receives, so the sort stops once that operation is stale.
  EXPECT_EQ(ctx.cancelCallback, &IsBackgroundOpStale);
  EXPECT_EQ(ctx.stepCallback, nullptr);  // no main window: nobody to pump events for
  G_HasMainEditorCanvasSlot = [] { return 1; };
  ASSERT_EQ(InitCsvSortContext(&ctx, 9), 1);
  EXPECT_NE(ctx.stepCallback, nullptr);
  // The slots are program-wide, so they are cleared for the tests that run after this one.
  G_CsvSortKeyArraysSlot = nullptr;
  G_HasMainEditorCanvasSlot = nullptr;
}

}  // namespace

namespace {

// Session a belongs to the tab and b to none, so the answer has to follow G_ActiveTab: a is
// current only while its tab is active, and b and null never are.
TEST(SessionActive, IsTheActiveTabsSession) {
  G_ActiveTab = nullptr;
  TabContext tab;
  EditorSession* a = CreateEditorSession(&tab);
  ASSERT_NE(a, nullptr);
  auto b = std::make_unique<EditorSession>();
  b->serials.serialA = 987654321;
  EXPECT_EQ(IsSessionActive(a), 0);  // no active tab: nothing is current
  G_ActiveTab = &tab;
  EXPECT_EQ(IsSessionActive(a), 1);
  EXPECT_EQ(IsSessionActive(b.get()), 0);
  EXPECT_EQ(IsSessionActive(nullptr), 0);
  // Cleared before the session goes, so that the global does not keep pointing at the local tab.
  G_ActiveTab = nullptr;
  DestroyEditorSession(a);
}

}  // namespace
