// The CSV sort kernels: an iterative quicksort (text keys, key byte ranges in a mapped file, or
// numeric keys) and a stable radix sort for numeric keys. Both permute item numbers in an order
// array and nothing else; the caller owns every array.
//
// The ordering rule, shared by both kernels:
//   1. numeric: smaller value first, the value being the pair (numKey, numRemainder): an integer
//      that fits in 64 bits carries what its double rounded away, so integers above 2^53
//      compare exactly while fractions and integers still sort by value together; equal
//      values, or a NaN on either side, tie;
//      in-buffer text: CsvCompareFieldBytes on the key ranges;
//      text: code points (the order of their UTF-8 bytes, so both key roads agree), a prefix
//      first (case-sensitive, no locale, "10" before "9");
//   2. a tie goes to the smaller document row;
//   3. descending negates 1 and 2, so equal keys list from the last row to the first.
// Where the radix kernel differs (it compares the bits of the doubles): -0.0 sorts before 0.0,
// NaNs with the sign bit clear after +inf and with it set before -inf, and document rows are
// compared by their low 32 bits.
//
// Cancellation: the quicksort checks before each pending range and each partition, the radix
// kernel after each of its fourteen passes. A kernel that answers 0 after it started leaves its
// range permuted but unsorted; the caller discards it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct CsvSortItem {
  int64_t docRow = 0;      // the row's line in the document; the tie-break
  std::u16string textKey;  // text sorts
  double numKey = 0.0;     // numeric sorts: the value's nearest double
  int32_t numRemainder = 0;  // exact integers: value - numKey (|x| <= 1024; see csv_sort_keys.h)
};

struct CsvSortContext {
  const CsvSortItem* items = nullptr;  // indexed by item number
  int64_t* order = nullptr;            // item numbers, indexed by position; the kernels permute lo..hi
  const char* const* keyBytes = nullptr;  // per item: its key's bytes in a UTF-8 buffer
  const int64_t* keyLengths = nullptr;    // per item: key length in bytes
  const int64_t* keyQuoted = nullptr;     // per item: quoted flag (see csv_fields_bytes.h)
  int64_t count = 0;                   // items, and positions of `order`
  int64_t inBuffer = 0;                // text comparisons use the key byte ranges
  int64_t cancelUserData = 0;          // handed to cancelCallback (the caller's token)
  const std::atomic<int64_t>* cancelFlag = nullptr;  // non-zero: cancel
  int (*cancelCallback)(int64_t userData) = nullptr;  // non-zero: cancel
  void (*stepCallback)() = nullptr;    // called by the quicksort at most once per stepIntervalMs
  // The step callback's clock (milliseconds; null: the steady clock) and interval, settable so
  // that tests need not sleep.
  int64_t (*clockMs)() = nullptr;
  int64_t stepIntervalMs = 12;
};

// Accessors. Out of range (index < 0 or >= count, or the array missing): reads give 0, empty or
// 0.0 and writes do nothing.
int64_t CsvSortCtx_OrderAt(const CsvSortContext* ctx, int64_t position);
void CsvSortCtx_SetOrder(CsvSortContext* ctx, int64_t position, int64_t item);
void CsvSortCtx_SwapOrder(CsvSortContext* ctx, int64_t a, int64_t b);
int64_t CsvSortCtx_DocRow(const CsvSortContext* ctx, int64_t item);
std::u16string CsvSortCtx_TextKey(const CsvSortContext* ctx, int64_t item);
double CsvSortCtx_NumKey(const CsvSortContext* ctx, int64_t item);
const char* CsvSortCtx_KeyBytes(const CsvSortContext* ctx, int64_t item);
int64_t CsvSortCtx_KeyLength(const CsvSortContext* ctx, int64_t item);
int64_t CsvSortCtx_KeyQuoted(const CsvSortContext* ctx, int64_t item);
// 1 when the context is missing, the cancel flag is set or the cancel callback says so.
int CsvSortCtx_IsCanceled(const CsvSortContext* ctx);
void CsvSortCtx_Step(const CsvSortContext* ctx);

// Sorts positions lo..hi. 1 when sorted (or fewer than two positions); 0 when the context is
// missing, the sort was canceled or its range stack (1,024 ranges, never reached by real data)
// overflowed. Positions outside 0..count-1 are left alone.
int CsvSortItemsInPlaceWithData(const CsvSortContext* ctx, int64_t lo, int64_t hi, int numeric, int ascending);
// Stable LSD radix sort of positions lo..hi by numeric key: four passes over the document rows,
// two over the remainders, then eight over the doubles' bits (a pass whose byte is the same for
// every key is skipped). 1 when sorted; 0 when the context is missing, the sort was
// canceled or its 4 x n work entries could not be allocated.
int CsvSortNumericMappedRadixWithData(const CsvSortContext* ctx, int64_t lo, int64_t hi, int ascending);

// Fills a context for the benchmark sorts from the program-wide key arrays (see
// tabular_slots.h). 0 when the context is missing or the items or order array is not allocated.
int InitCsvSortContext(CsvSortContext* ctx, int64_t token);
