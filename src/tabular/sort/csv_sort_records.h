// The compact sort keys of the parallel CSV sort and their order.
//
// A text key is a UTF-8 byte range (in the mapped file, or in the slice's arena for keys that
// had to be rewritten: doubled quotes, text-store rows) with its first sixteen bytes as two
// big-endian numbers, compared first (most keys of a column are decided there, without reading
// the key's bytes at random); a numeric key is the value's mapped double and remainder
// (csv_sort_keys.h). Both carry the document row, the tie-break. UTF-8 byte order is code-point
// order, the order of the text kernel (csv_sort.h).
//
// Every slice is sorted ascending on its own thread (a stable radix sort for numbers), then the
// slices are merged into the view order, reversed for a descending sort: the exact reverse of
// the ascending order, equal keys included.
#pragma once

#include <cstdint>
#include <vector>

struct CsvTextSortRecord {  // 32 bytes
  uint64_t prefix = 0;   // bytes 0..7, big-endian, zero padded
  uint64_t prefix2 = 0;  // bytes 8..15
  const unsigned char* bytes = nullptr;
  uint32_t length = 0;
  uint32_t row = 0;
};

struct CsvNumberSortRecord {  // 16 bytes
  uint64_t key = 0;   // the double's bits mapped to compare as unsigned
  uint32_t rest = 0;  // the remainder, offset to compare as unsigned
  uint32_t row = 0;
};

// Bytes [from, from + 8) of the key as a big-endian number, zero padded.
uint64_t CsvSortBytePrefix(const unsigned char* bytes, int64_t length, int64_t from = 0);
CsvNumberSortRecord CsvNumberRecord(double value, int32_t remainder, uint32_t row);

// -1, 0 or 1.
int CompareCsvTextRecords(const CsvTextSortRecord& a, const CsvTextSortRecord& b);
int CompareCsvNumberRecords(const CsvNumberSortRecord& a, const CsvNumberSortRecord& b);

void SortCsvTextRecords(std::vector<CsvTextSortRecord>& records);
// Stable by key; the records come in ascending rows, so equal keys keep them ascending. False
// when its work buffer cannot be allocated.
bool SortCsvNumberRecords(std::vector<CsvNumberSortRecord>& records);

// Merges the sorted slices and writes their rows to out[0 .. total - 1], in ascending order or
// reversed.
void MergeCsvTextSlices(const std::vector<std::vector<CsvTextSortRecord>>& slices, bool ascending, int32_t* out);
void MergeCsvNumberSlices(const std::vector<std::vector<CsvNumberSortRecord>>& slices, bool ascending, int32_t* out);
