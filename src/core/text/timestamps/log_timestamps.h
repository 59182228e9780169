// Timestamps of log lines: the seven recognised forms, their compiled patterns, the text-to-time
// conversion and the per-line finder the log tools use.
//
// Times are signed 64-bit milliseconds since 1970-01-01 00:00:00. Dates and times written in a
// line count as written (no time-zone conversion); epoch values are taken as they are. Forms:
//   1 "ISO 8601", 2 "Standard DB Log", 3 "Syslog format", 4 "Bracketed Time",
//   5 "Unix Epoch (ms)", 6 "Log4j/Logback", 7 "Thread/Class Prefix"; 0 = none.
//
// The compiled patterns are shared by every thread: the wrapper keeps iteration state per thread,
// so workers may call ParseLineTimestamp while the GUI thread does too. Compiling and freeing
// them belongs to start-up, exit and the log analysis (not while other threads parse).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/timestamps/civil_days.h"

// The calendar day that "today" and "the current year" mean for texts without a date. Local
// time by default; tests and reproducible runs set their own.
struct CivilDate {
  int year;
  int month;  // 1..12
  int day;    // 1..31
};
using TodayFn = CivilDate (*)();
CivilDate LocalToday();
inline TodayFn G_TimestampToday = &LocalToday;

// Makes sure the seven patterns are compiled (the first call compiles them, later calls only
// look). False, with none kept, when any of them failed to compile.
bool CompileLogTimestampRegexes();

// Frees the compiled patterns (program exit, after every worker was joined): they are compiled
// once per process, so timestamps are no longer recognised afterwards.
void FreeLogTimestampRegexes();

// The display name of a form 1..7; "Unknown" for anything else.
std::u16string TimestampFormatName(int64_t kind);

// Reads a timestamp text (as one of the patterns matched it, or typed by a user): epoch seconds
// (10 digits) or milliseconds (13 digits); "yyyy-mm-dd hh:ii:ss" with "T" or a space, optional
// brackets, a final Z and a fraction after "." or ","; "Mon d hh:ii:ss" in the current year;
// "hh:ii:ss" today. Returns 1 with the outputs set when it is one (seconds at least 1), else 0
// with both outputs 0. Either pointer may be null.
int ParseTimestamp(std::u16string_view text, int64_t* seconds, int64_t* milliseconds);

// The timestamp at the start of `line` (or, for an epoch value, anywhere in it), trying the
// forms in order. Returns 1 with the time and its form, else 0 with both 0 (also when the
// patterns could not be compiled). Either pointer may be null.
int ParseLineTimestamp(std::u16string_view line, int64_t* timeMs, int64_t* form);
// The same with "today" given, so that one long run reads every date-less line on one day.
int ParseLineTimestampOn(std::u16string_view line, CivilDate today, int64_t* timeMs, int64_t* form);
// The same answer as ParseLineTimestampOn of the line's UTF-8 decoding, read from the bytes. ASCII
// lines (nearly every log line) are matched byte by byte without the patterns; a line whose
// non-ASCII characters could take part in a match (a Unicode digit or space) is decoded and
// handed to the patterns.
// `epochFree` tells that the line is ASCII and holds no run of ten digits (MarkTimestampBlocks
// found that out for a whole stretch at once), so that no epoch value is searched for.
//
// `learned`, when given, receives what lets a line of the same shape be read without the tests
// (see ParseLineTimestampShaped).
struct TimestampShape {
  int8_t kind = 0;        // 1 or 2: the line began "yyyy-mm-dd?hh:ii:ss" of that form; 0 nothing known
  int64_t fraction = -1;  // the digits of its fraction after "." or ","; -1 none
};
int ParseLineTimestampBytes(std::string_view line, CivilDate today, int64_t* timeMs, int64_t* form,
                            bool epochFree = false, TimestampShape* learned = nullptr);
// The same answer for a line shaped like the one `shape` was learned from: of the same length,
// with digits where it had digits and its bytes everywhere else. Only the date's and time's
// values are read (a date that does not exist takes the whole road).
int ParseLineTimestampShaped(std::string_view line, CivilDate today, const TimestampShape& shape, int64_t* timeMs,
                             int64_t* form);

// What a pass over a stretch of bytes, 32 a block, learns for the lines in it: where the LF bytes
// are (bit k: byte k) and whether the block is `plain`: ASCII, with no run of ten digits ending in
// it. A line whose bytes lie in plain blocks only is epoch-free.
struct TimestampBlockMarks {
  uint32_t lineFeeds;
  bool plain;
};
// Marks `count` blocks from `bytes`; `digitRun` is the length of the run of digits that ends
// right before them, and after them once done (0 to start with).
void MarkTimestampBlocks(const unsigned char* bytes, int64_t count, int64_t& digitRun, TimestampBlockMarks* marks);

// The date of a day since 1970-01-01 (the day arithmetic itself is in civil_days.h).
CivilDate CivilFromDays(int64_t days);
