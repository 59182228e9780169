// Searching inside compressed files and zip archives without writing them to disk: the data is
// decoded as a stream, cut into lines on the fly, and every match in every line goes to a
// callback with the entry name, the line index, the column and the line's text. Memory stays
// flat: fixed buffers plus the one partial line carried between blocks (a line longer than
// 4 MiB is matched on its first 4 MiB; the rest up to its LF is skipped and it counts as one
// line). Bytes are cut into lines before they are decoded, so a character split by a block
// boundary is never mangled; NULs are kept. Only lines that can hold a match are decoded: a byte
// prefilter (the literal, or the literal every match of the expression holds, or the expression's
// 8-bit form) passes over the others, which are only counted. Decoding runs on a helper thread a
// few blocks ahead; the callback runs on the scanning thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform_Archive {

// Flags, as the find flags: 1 case-sensitive, 2 whole word (plain search), 4 regular expression.
// (userData, entry name, line index, column, line text, match length, column) -> 0 stops.
using ArchiveScanCallback = int (*)(void* userData, const std::u16string& entryName, int64_t lineIndex,
                                    int64_t column, const std::u16string& lineText, int64_t length, int64_t column2);

// kScanCorrupt: data was damaged. For a zip, the entries after a damaged one are still searched;
// the entries that could not be opened or read to their end are listed in UnreadableEntries.
// kScanPatternError: a match of the expression failed (match or heap limit, or the search spent
// its budget of matching steps: one budget for the whole file, core/text/regex/regex_budget.h); the
// reason is this thread's RegexLastError(). The search stops there: lines after it were not
// searched.
enum ScanResult : int { kScanDone = 0, kScanFailed = -1, kScanStopped = -2, kScanCorrupt = -3, kScanPatternError = -4 };

inline constexpr size_t kMaxCarriedLine = size_t(4) << 20;

// The entries a scan could not open or read to their end (what an entry gave before its damage
// was searched): how many, and the first one's name and why. For a compressed file the one
// entry is what it holds, named as the callback names it.
struct UnreadableEntries {
  int64_t count = 0;
  std::u16string first;
  std::u16string reason;  // a short phrase: "damaged data", "unsupported compression method", …
  // When set, an entry counts only while this answers true (entries the caller leaves out).
  bool (*counts)(const void* context, const std::u16string& entry) = nullptr;
  const void* countsContext = nullptr;
  void Add(const std::u16string& entry, std::u16string_view why) {
    if (!counts || counts(countsContext, entry)) Add(1, entry, why);
  }
  // `n` entries at once; an empty name stands for entries whose names could not be read.
  void Add(int64_t n, const std::u16string& entry, std::u16string_view why) {
    if (n < 1) return;
    if (count == 0) {
      first = entry;
      reason = why;
    }
    count += n;
  }
};

// `unreadable`, when given, receives the entries that could not be read (it is not reset).
int Scan(const std::string& path, std::u16string_view pattern, int64_t flags, std::u16string_view innerMask,
         ArchiveScanCallback callback, void* userData, UnreadableEntries* unreadable = nullptr);
int ScanGz(const std::string& path, std::u16string_view pattern, int64_t flags, ArchiveScanCallback callback,
           void* userData, UnreadableEntries* unreadable = nullptr);
int ScanZstd(const std::string& path, std::u16string_view pattern, int64_t flags, ArchiveScanCallback callback,
             void* userData, UnreadableEntries* unreadable = nullptr);
int ScanBz2(const std::string& path, std::u16string_view pattern, int64_t flags, ArchiveScanCallback callback,
            void* userData, UnreadableEntries* unreadable = nullptr);
int ScanXz(const std::string& path, std::u16string_view pattern, int64_t flags, ArchiveScanCallback callback,
           void* userData, UnreadableEntries* unreadable = nullptr);
int ScanZip(const std::string& path, std::u16string_view pattern, int64_t flags, std::u16string_view innerMask,
            ArchiveScanCallback callback, void* userData, UnreadableEntries* unreadable = nullptr);

// 1 to go on, 0 when the callback stopped, -1 when a match failed (RegexLastError() says why).
// regexHandle 0 means a plain search.
int MatchLine(const std::u16string& line, int64_t lineIndex, std::u16string_view pattern, int64_t flags,
              int64_t regexHandle, const std::u16string& entryName, ArchiveScanCallback callback, void* userData);
int MatchesInnerMask(std::u16string_view entryName, std::u16string_view mask);

}  // namespace Platform_Archive
