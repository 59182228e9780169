// The records that worker threads hand to the GUI thread with their "done" events, and the
// stamp that binds a piece of work to the session it was started for.
//
// A worker never reads a session. When a request starts (GUI thread), StampSessionRequest raises
// the session's request generation and copies it with the two serials into the task; the
// result carries that stamp back, and the GUI thread applies the result only while an open
// session still carries both serials and that generation (ResolveStampedSession). Everything
// else is freed unapplied.
//
// Ownership: the worker allocates a result, fills it and posts its address; from then on the
// receiver owns it and frees it with FreeWorkerResult on every path. The kind-specific records
// own their lists by value, so freeing a record frees what it holds.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/archive/archive_search.h"
#include "core/buffer/prepared_text.h"

struct EditorSession;

struct SessionRequestStamp {
  EditorSession* session = nullptr;
  int64_t serialA = 0;
  int64_t serialB = 0;
  int64_t generation = 0;  // the session's request generation when the work began
};

// GUI thread: raises the session's request generation and answers the stamp the request carries.
SessionRequestStamp StampSessionRequest(EditorSession* session);
// GUI thread: the session when it is open with the stamp's serials and still holds its
// generation, else null.
EditorSession* ResolveStampedSession(const SessionRequestStamp& stamp);
// GUI thread: the same without the generation (for records bound to the session, not a request).
EditorSession* ResolveStampedSessionAnyRequest(const SessionRequestStamp& stamp);

enum WorkerResultKind : int64_t {
  kResultFindInFiles = 1,    // a list of matches
  kResultCsvSort = 2,        // two order buffers
  kResultCsvFilter = 3,      // one row map
  kResultDiff = 4,           // a list of hunks
  kResultReplaceInFiles = 5, // a list of files, each with its list of replacements, and one more list
  kResultPaste = 6,          // a pasted text made ready for its insert
};

struct WorkerResult {
  int64_t kind = 0;          // WorkerResultKind
  SessionRequestStamp stamp;
  int64_t token = 0;         // the background-operation token the work ran under
  explicit WorkerResult(int64_t k) : kind(k) {}
  virtual ~WorkerResult() = default;
};

struct FoundMatch {
  std::u16string path;         // the file (the archive for an entry inside one)
  std::u16string displayName;  // the path, or "archive -> entry" for an entry of a zip
  std::u16string entryKey;     // the entry inside an archive or compressed file; "" for plain files
  int64_t encoding = 0;        // to reopen the file with (0 automatic, 1 UTF-8 for decompressed text)
  std::u16string lineText;
  int64_t line = 0;            // 0-based
  int64_t column = 0;          // 0-based, in characters
  int64_t offset = 0;          // UTF-16 units into the document
  int64_t length = 0;
};
// The entries of the searched archives and compressed files that could not be read (the search
// went on past each): summed over the files, the first one being the first file's first.
struct UnreadableInArchives {
  int64_t archives = 0;        // files with at least one
  std::u16string firstArchive; // the first of them in search order
  bool firstIsZip = false;     // its entries have names of their own
  Platform_Archive::UnreadableEntries entries;
  void Add(const std::u16string& archive, bool zip, const Platform_Archive::UnreadableEntries& found) {
    if (found.count < 1) return;
    if (archives++ == 0) {
      firstArchive = archive;
      firstIsZip = zip;
      entries.first = found.first;
      entries.reason = found.reason;
    }
    entries.count += found.count;
  }
};
struct FindInFilesResult : WorkerResult {
  FindInFilesResult() : WorkerResult(kResultFindInFiles) {}
  std::vector<FoundMatch> matches;
  int64_t keptCount = 0;     // 0: the length of the results list counts
  int64_t foundCount = 0;
  int64_t capped = 0;        // the run stopped keeping matches at its cap
  std::u16string stopReason; // "" or the match error that stopped the run (the files after it unsearched)
  UnreadableInArchives unreadable;
};

struct CsvSortResult : WorkerResult {
  CsvSortResult() : WorkerResult(kResultCsvSort) {}
  int64_t column = 0;
  int64_t ascending = 1;
  int64_t numericResult = 0;         // the order was made from numeric keys
  int64_t totalRows = 0;             // view rows (n), at least 1
  int64_t lineCount = 0;             // document lines (m), at least 1
  std::vector<int32_t> viewToDoc;    // n document rows in view order
  std::vector<int32_t> docToView;    // m view rows, -1 for rows not in view
  int64_t phaseMs[3] = {0, 0, 0};    // collecting keys, sorting keys, applying order
  int64_t elapsedMs = 0;
};

enum CsvFilterStatus : int64_t {
  kCsvFilterCompleted = 1,
  kCsvFilterCanceled = 2,
  kCsvFilterFailed = 3,       // out of memory, or the snapshot could not be read
  kCsvFilterTooComplex = 4,   // a match ended with a limit (regex.h): no answer for that row
};

struct CsvFilterResult : WorkerResult {
  CsvFilterResult() : WorkerResult(kResultCsvFilter) {}
  int64_t status = kCsvFilterCanceled;  // CsvFilterStatus
  int64_t matchedRows = 0;
  std::vector<int32_t> rowMap;     // matched document rows in view order (the view-to-document map)
  std::vector<int32_t> docToView;  // one entry per document line (-1: filtered out), or empty
};

// The line diff's result. Lines are 0-based; ranges of a hunk are inclusive, those of its change
// blocks half-open (lines [a0, a1) of A replaced by [b0, b1) of B). A hunk keeps the blocks it
// joined, so that the side-by-side view pairs its rows as the diff aligned them.
struct DiffChangeBlock {
  int64_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
};
struct DiffResultHunk {
  int64_t aStart = 0, aEnd = 0, bStart = 0, bEnd = 0;
  int64_t firstChangedA = 0, firstChangedB = 0;
  int64_t changes = 0;
  int64_t anchorPosition = 0;   // UTF-16 units into file A's text: where first changed A begins
  int64_t anchorLength = 0;     // its length in units
  int64_t anchorLine = 0;
  std::vector<DiffChangeBlock> blocks;
};
struct DiffResult : WorkerResult {
  DiffResult() : WorkerResult(kResultDiff) {}
  std::string pathA, pathB;
  int64_t lineCountA = 0, lineCountB = 0;  // at least 1 each once compared
  int64_t totalLines = 1;
  int64_t changedLines = 0;     // per block the larger of its two line counts
  int64_t hunksFound = 0;       // every hunk closed, kept or not
  int64_t hunksStored = 0;
  std::vector<DiffResultHunk> hunks;
  std::string error;            // the status text of a run that could not compare ("" otherwise)
};

struct ReplaceSampleLine {
  int64_t lineNumber = 0;  // 1-based
  std::u16string before;   // trimmed, at most 80 characters
  std::u16string after;
};
struct ReplacedFile {
  std::u16string path;
  std::vector<int64_t> replacementOffsets;
  int64_t replacements = 0;  // lines changed (counted, or would be in a dry run)
  std::u16string status;     // "OK", "DRY_RUN", "UNCHANGED", "ERROR_..."
  std::u16string message;    // "" or the error's sentence
  std::vector<ReplaceSampleLine> samples;  // at most 3
};
struct ReplaceInFilesResult : WorkerResult {
  ReplaceInFilesResult() : WorkerResult(kResultReplaceInFiles) {}
  int64_t dryRun = 0;
  int64_t filesProcessed = 0;
  int64_t changedFiles = 0;
  int64_t unchangedFiles = 0;
  int64_t errorFiles = 0;
  int64_t replacements = 0;
  int64_t elapsedMs = 0;
  std::vector<ReplacedFile> files;
  std::vector<std::u16string> errors;
};

struct PasteResult : WorkerResult {
  PasteResult() : WorkerResult(kResultPaste) {}
  Document_Core::PreparedText prepared;  // no text: memory ran out while preparing it
};

// Frees a result and everything it owns (null is fine). Answers 0.
int FreeWorkerResult(WorkerResult* record);

// A running export: the export worker owns it until it posts its completion or failure; the
// GUI thread reads the counters while it runs. The tabular module derives its job from this.
struct CsvExportJob {
  SessionRequestStamp stamp;
  std::atomic<int64_t> rowsWritten{0};
  std::atomic<int64_t> totalRows{0};   // 0 or less: unknown
  std::atomic<int> canceled{0};        // set by the GUI thread, polled by the worker
  int64_t status = 0;                  // 1 canceled (read after completion)
  std::string formatLabel;             // lower case ("csv", "jsonl", ...)
  std::string targetPath;
  virtual ~CsvExportJob() = default;
};
