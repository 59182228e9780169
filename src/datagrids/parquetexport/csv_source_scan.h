// Whether the analytical engine reads a delimited file exactly as the grid splits it, and where
// its lines start: the test behind the Parquet export's direct road.
//
// The grid takes a record to be one line and splits it with CsvSplitLine; the engine joins lines
// inside quotes, skips empty lines, and reads unusual quoting its own way. The two agree on the
// plain form this scan accepts, and on nothing else it is asked to decide:
//   - lines end in LF only (no CR anywhere), no NUL byte, none empty but the one after a final
//     line break, none over kCsvSourceMaxLineBytes;
//   - every line has the first line's number of fields;
//   - a quote only opens a field, and closes it right before a delimiter or the line's end, with
//     doubled quotes inside (so no field runs onto the next line);
//   - a UTF-8 byte-order mark may open the file (the header line is skipped whole).
// The delimiter is one ASCII character other than the quote, CR and LF. The bytes are scanned in
// parallel pieces split at line feeds.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

inline constexpr int64_t kCsvSourceMaxLineBytes = 1 << 20;

struct CsvSourceScan {
  bool plain = false;               // the whole file is in the form above
  int64_t fieldCount = 0;           // fields of every line
  int64_t lineCount = 0;            // lines as the document counts them (a final LF opens an empty one)
};

// Fields of the line [line, end) in the form above (its LF left out), or -1 when it is not in it.
int64_t PlainCsvLineFields(const unsigned char* line, const unsigned char* end, char delimiter);

// Scans `bytes`; stops early (plain false) at the first line outside the form or once `canceled`
// answers true (asked from the scanning threads every few thousand lines).
CsvSourceScan ScanCsvSource(const unsigned char* bytes, int64_t size, char delimiter,
                            const std::function<bool()>& canceled);

// Where each line starts (LF alone ends a line), the form left unchecked: the document's line count
// plus one entries, line i ending one byte before line i + 1 starts. Empty when canceled or when
// the file cannot be read.
std::vector<int64_t> CsvLineStarts(const unsigned char* bytes, int64_t size, const std::function<bool()>& canceled);
