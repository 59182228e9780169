// The encoding-error scan: every place where bytes break the rules of the encoding they are
// decoded with becomes an EncodingErrorRecord (byte offset after any mark, line, column, kind,
// the offending bytes as hex, a message). The read of a file fills a session's list; the file
// conversion scans sources with a list of its own; the status line shows the count and F4 /
// Shift+F4 step through the list.
//
// Lines: LF, CR LF and a lone CR each end a line and are never errors. Every other step of the
// scan (a character of any byte length, or an error record) advances the column by 1.
// The list keeps at most `maxRecords` records (a file of garbage must not take gigabytes of
// records); the scan still counts every error, and the count is what the status line shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/command_ids.h"
#include "core/text/encodings/text_encodings.h"

struct EncodingErrorRecord {
  int64_t offset = 0;  // bytes, from the first byte after the mark
  int64_t length = 0;  // bytes
  int64_t line = 0;    // 0-based
  int64_t column = 0;  // 0-based, in scan steps since the line start
  int64_t kind = 0;    // 1..12, see kEncodingError*
  std::u16string bytes;    // "C0 AF"
  std::u16string message;
};

enum EncodingErrorKind : int64_t {
  kEncodingErrorInvalidLead = 1,
  kEncodingErrorStrayContinuation = 2,
  kEncodingErrorInvalidContinuation = 3,
  kEncodingErrorOverlong = 4,
  kEncodingErrorSurrogateInUtf8 = 5,
  kEncodingErrorAboveMax = 6,
  kEncodingErrorTruncated = 7,
  kEncodingErrorOddUtf16Length = 8,
  kEncodingErrorLoneHighSurrogate = 9,
  kEncodingErrorLoneLowSurrogate = 10,
  kEncodingErrorUnassignedByte = 11,
  kEncodingErrorInvalidTrail = 12,
};

inline constexpr int64_t kMaxEncodingErrorRecords = 100000;

// The per-document error state: the stored records, the true number of errors found (which may
// exceed the records kept) and the record F4 last showed (-1: none yet). GUI thread only.
struct EncodingErrorState {
  std::vector<EncodingErrorRecord> list;
  int64_t count = 0;
  int64_t currentIndex = -1;
  void Reset() {
    list.clear();
    count = 0;
    currentIndex = -1;
  }
};

// Empties `list`, scans, and returns the number of errors found (list.size() when no more than
// maxRecords were found). Encoding 0 is scanned as UTF-8.
int64_t ScanEncodingErrors(TextEncodingId encoding, const unsigned char* bytes, int64_t count,
                           std::vector<EncodingErrorRecord>& list, int64_t maxRecords = kMaxEncodingErrorRecords);

// True for the encodings whose scan takes its rules from the code page's converter (the
// multi-byte code pages other than Shift-JIS and GB18030, which have rules of their own): for
// them the scan finds an error exactly where the decoder put a U+FFFD.
bool ScanAgreesWithDecoder(TextEncodingId encoding);

std::u16string HexBytesText(const unsigned char* bytes, int64_t offset, int64_t length);

// Steps the error index for the commands "Next Encoding Error" and "Previous Encoding Error";
// any other command keeps it. Answers the record to show, or null when there is
// none. The walk goes over the stored records.
const EncodingErrorRecord* StepEncodingErrorIndex(EncodingErrorState& state, int64_t command);

// "Encoding Error [i/n] (offset o): message", the status text for the record at the index.
std::u16string EncodingErrorStatusText(const EncodingErrorState& state);
