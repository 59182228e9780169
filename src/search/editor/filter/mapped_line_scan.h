// Finding a find text in the bytes of a mapped file, for the background searches of a mapped
// large-file tab (Find All and the line filter), which have no piece table to search.
//
// The scan maps the file itself (so closing the tab never pulls the pages away under it), cuts
// the text range into parts at line starts, scans the parts on several cores and puts their hits
// in document order with document line numbers. Plain texts are found in the bytes
// (core/text/byte_literal.h), with the whole-word test in bytes (a byte of 128 or more belongs to
// a character above code 127, which is a word character); regular expressions are matched line by
// line on the decoded line. A line ends at its LF, its CR LF or a CR alone (the break not its own),
// as the editor breaks lines.
//
// Threads: MappedLineScan::Run runs on the caller's thread (a worker, see MappedScanWorker); the
// counters are atomics the GUI thread polls; `cancel` stops every part within a few hundred
// kilobytes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/os/files/mapped_file.h"

class RegexBudget;
struct MappedLineScan;

namespace Document_Core {
struct MappedUnitCounter;
}

struct MappedScanHit {
  int64_t line = 0;       // 0-based document line
  int64_t lineStart = 0;  // byte offsets from the file's first byte
  int64_t start = 0;
  int64_t end = 0;
  int64_t column = 0;      // UTF-16 units before the hit in its line (with previews only)
  int64_t columnLength = 0;  // UTF-16 units of the hit (with previews only)
  std::u16string preview;  // the line's text, cut as the results panel stores it
  // With countUnits: the hit as UTF-16 units of the text that begins at `from`.
  int64_t unitStart = 0;
  int64_t unitLength = 0;
};

// A hit as a part of the scan keeps it: its column and preview are made only for the hits the
// scan gives, once the parts are joined and cut to the keep limit.
struct MappedPartHit {
  int64_t line = 0;  // part-relative
  int64_t lineStart = 0;
  int64_t start = 0;
  int64_t end = 0;
};

// The hits a scan keeps, in document order, for a caller that builds its own records from them on
// several threads (MappedLineScan::makeFromKept) instead of having them gathered into `hits`.
class MappedKeptHits {
 public:
  size_t Count() const { return count_; }
  // The byte where hit `index` begins (reads no mapped bytes).
  int64_t StartAt(size_t index) const;
  // Hit `index` as `hits` would hold it: its line and bytes, and with the scan's previews and
  // countUnits its column, preview and units (`units` from Counter(), one per thread, fastest
  // for hits in ascending order). Reads the bytes: call it inside the mapped read guard. Threads
  // may fill distinct hits at once.
  void Fill(size_t index, MappedScanHit& out, Document_Core::MappedUnitCounter& units) const;
  Document_Core::MappedUnitCounter Counter() const;

 private:
  friend struct MappedLineScan;
  struct Part {
    const std::vector<MappedPartHit>* hits = nullptr;
    size_t first = 0;  // its first hit's index
    int64_t lineBase = 0;
  };
  size_t Locate(size_t index) const;  // the part that holds hit `index`
  std::vector<Part> parts_;
  size_t count_ = 0;
  const MappedLineScan* scan_ = nullptr;
  const unsigned char* bytes_ = nullptr;
  int64_t begin_ = 0, end_ = 0;
};

enum MappedScanStatus : int {
  kMappedScanDone = 1,
  kMappedScanCanceled = 2,
  kMappedScanFailed = 0,        // the file could not be mapped, its pages went away, no memory
  kMappedScanBadPattern = -1,   // the expression does not compile
  kMappedScanMatchError = -2,   // a match error stopped the scan: `matchError` says why; the hits
                                // before it are given, the lines after it were not all searched
};

struct MappedLineScan {
  // In.
  std::string path;
  int64_t from = 0;        // byte range of the text to scan (from: a line start)
  int64_t to = -1;         // -1: the end of the file
  int64_t firstLine = 0;   // the line number at `from`
  std::u16string pattern;
  int64_t flags = 0;       // 1 match case, 2 whole word, 4 regular expression
  bool linesOnly = false;  // one hit per line (the filter)
  bool previews = false;   // fill column and preview of every kept hit
  // The filter's maps instead of hits (with linesOnly): line -> visible index (-1 hidden) for
  // mapLines lines, or for as many as the scan counted when that is more, and visible index ->
  // line.
  bool buildMaps = false;
  int64_t mapLines = 0;
  int64_t keepLimit = -1;  // hits kept at most (-1 all); the rest are only counted
  // The budget of matching steps the scan is charged to (core/text/regex/regex_budget.h): the one of
  // the search it is a part of, or null for one of its own. Must outlive the run.
  RegexBudget* budget = nullptr;
  // A mapping the caller made for the scan (a second view of an open document's file, see
  // Platform_Files::DuplicateFileView): read instead of mapping `path`, and unmapped at the end.
  Platform_Files::MappedFileView view;
  // Unit positions of the kept hits (an editable document counts UTF-16 units): `checkpoints` are
  // those of the text that begins at `from` (core/buffer/mapped/mapped_text.h), unused when textIsAscii.
  bool countUnits = false;
  bool textIsAscii = false;
  std::vector<int64_t> checkpoints;
  // When set, the kept hits are not gathered into `hits`: this runs once on the scan's thread,
  // after the scan, with the bytes still mapped and every out value below already set, and builds
  // its own records from them (see MappedKeptHits).
  std::function<void(const MappedKeptHits&)> makeFromKept;
  std::atomic<int> cancel{0};
  // Out (progress while it runs).
  std::atomic<int64_t> bytesDone{0};
  std::atomic<int64_t> hitsFound{0};
  int64_t totalBytes = 0;
  int64_t linesScanned = 0;  // lines of the range: its line feeds + 1
  int status = kMappedScanFailed;
  std::u16string matchError;  // with kMappedScanMatchError
  std::vector<MappedScanHit> hits;
  std::vector<int32_t> lineToVisible;
  std::vector<int32_t> visibleToLine;

  void Run();
  ~MappedLineScan() { Platform_Files::UnmapFileView(view); }
};


// One scan on a helper thread (core/buffer/scan_parts.h), for the time-sliced steps: Start runs
// it, Finished polls without waiting, Take waits for a finished scan and hands it over. Dropping
// a running scan cancels it and waits for its end.
class MappedScanWorker {
 public:
  MappedScanWorker() = default;
  MappedScanWorker(const MappedScanWorker&) = delete;
  MappedScanWorker& operator=(const MappedScanWorker&) = delete;
  ~MappedScanWorker() { Drop(); }
  // When no thread can be had the scan is run at once on this thread.
  void Start(std::unique_ptr<MappedLineScan> scan);
  bool Running() const { return scan_ != nullptr; }
  bool Finished() const { return scan_ && finished_.load(); }
  const MappedLineScan* Peek() const { return scan_.get(); }
  std::unique_ptr<MappedLineScan> Take();
  void Drop();

 private:
  void Wait();
  std::unique_ptr<MappedLineScan> scan_;
  std::atomic<bool> finished_{false};
  std::mutex mutex_;
  std::condition_variable endedSignal_;
  bool ended_ = true;
};
