// Log levels of single lines: the level classifier that counts and filters, the display severity
// that colours a line, the level mask test, and the level flag <-> level number maps.
//
// Flags: TRACE 1, DEBUG 2, INFO 4, WARN 8, ERROR 16, FATAL 32 (a mask is a sum of flags, 48 is
// ERROR and FATAL). Level numbers 0..5 are the flags' bit positions (TRACE 0 .. FATAL 5).
//
// Level words are found by containment anywhere in the line, without word boundaries ("Terrible"
// holds ERR), and letter case is ignored in ASCII letters only, so the answer never depends on the
// locale and is the same whether a line is read as UTF-16 or as its UTF-8 bytes. Nothing here
// keeps state; any thread may call it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr int64_t kLevelTrace = 1;
inline constexpr int64_t kLevelDebug = 2;
inline constexpr int64_t kLevelInfo = 4;
inline constexpr int64_t kLevelWarn = 8;
inline constexpr int64_t kLevelError = 16;
inline constexpr int64_t kLevelFatal = 32;
inline constexpr int64_t kLevelMaskErrors = kLevelError | kLevelFatal;

// The level flag of a line, first hit wins: "FATAL" or "CRITICAL" 32, "ERROR" or "ERR" 16,
// "WARN" or "WARNING" 8, "INFO" or "INFORMATION" 4, "DEBUG" 2, "TRACE" 1, otherwise 0.
int64_t ClassifyLogLevel(std::u16string_view text);
// The same flag read from UTF-8 bytes in one pass (the level words are ASCII, so the bytes of
// a line hold them exactly where its decoded text does).
int64_t ClassifyLogLevelBytes(std::string_view bytes);

// The level flags of the lines of bytes [from, to), appended to `flags` one a line, read in one
// pass 32 bytes a step (no search for each line's end). Every LF ends a line (a CR before it is
// not part of it); the bytes after the last LF are a line when they are not empty or `last` is
// set. Each flag is ClassifyLogLevelBytes of the line's first `cap` bytes. Bytes up to
// `readable` (at least `to`) may be read. False when `cancel` was set meanwhile.
bool ClassifyLogLevelLines(const unsigned char* bytes, int64_t from, int64_t to, int64_t readable, int64_t cap,
                           bool last, const std::atomic<int>& cancel, std::vector<uint8_t>& flags);

// 1 -> 0, 2 -> 1, 4 -> 2, 8 -> 3, 16 -> 4, 32 -> 5; anything else -1.
int64_t LevelBitIndex(int64_t flag);
// 0..5 -> 1..32; anything else 0.
int64_t LevelBitFromIndex(int64_t index);

// Display severity: 3 fatal ("FATAL", "CRITICAL"), 2 error ("ERR"), 1 warning ("WARN"), 0 none.
int64_t DetectLineLogLevel(std::u16string_view text);

// Whether the line carries a level of the mask. For 48 the line is tested for "FATAL",
// "CRITICAL", "ERROR" or "ERR" directly (the same answer as the classifier's).
bool LineMatchesLevelMask(std::u16string_view text, int64_t mask);
