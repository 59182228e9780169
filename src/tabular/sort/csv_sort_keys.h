// Numeric sort keys read from the bytes of a field, for the sort's key collection.
//
// A key is the field's value as the pair (nearest double, remainder): an integer below 2^64 in
// magnitude keeps in the remainder what its double rounded away, so 64-bit integers sort
// exactly (9007199254740993 after 9007199254740992) while fractions, exponents and integers of
// one column still sort by value together. The reading is exact and correctly rounded, unlike
// the quick accumulation of CsvParseNumberBytes, whose last bits may differ. "-0" is 0.
#pragma once

#include <cstdint>

// The field's key: quoted fields lose their quotes, spaces and tabs around are ignored, and the
// text must follow the CSV number grammar. 1 with the key, or 0 (a non-number; the outputs stay
// as they were).
int CsvNumericSortKeyBytes(const char* field, int64_t length, int64_t quoted, double* value, int32_t* remainder);
