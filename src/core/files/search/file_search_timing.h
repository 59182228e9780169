// Timing the document core's search over one whole file: the file is mapped into a scratch
// piece table as the editor maps large files (a compressed file is first decompressed to a temp
// file, as opening it would), every occurrence of a needle is counted, and this is repeated to
// give the average, median and 95th percentile of the search time, the time to the first answer
// and the time per further match. Loading and decompression are not timed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The average run time in whole milliseconds, or -1 on failure (a refused archive, a failed
// decompression, a TAR payload, a mapping that cannot be made). Out-parameters may be null and
// are written only when every run succeeded.
int64_t FindInFileScratch(const std::string& path, std::u16string_view needle, int64_t repeats, int64_t* matchCount,
                          int64_t* medianMs, int64_t* p95Ms, int64_t* firstMatchMs, int64_t* microsecondsPerMatch,
                          int64_t* documentLength);
