// Timing how fast the start of a CSV file is parsed, as opening it in table mode does: the
// delimiter picked from the first 400 lines, then the first 2,000 lines split into fields.
#pragma once

#include <cstdint>
#include <string>

// Average time in ms over `repeats` (at least 1) fresh opens of the file (the open not timed), or
// -1 when the file cannot be opened. *maxColumns (of the first repeat) is the largest field count
// of the split lines. Out-parameters may be null and are written only on success.
int64_t MeasureCsvParse(const std::string& path, int64_t repeats, int64_t* maxColumns, int64_t* p50, int64_t* p95);
