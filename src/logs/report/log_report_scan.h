// The log analysis's scan of one chunk of a mapped log, and the records a chunk hands to the merge
// (see log_report.h for what the analysis computes).
//
// A chunk is a run of whole lines. Its scan computes everything a single ordered pass computes,
// with line numbers counted from the chunk's first line, and keeps apart what only the chunks
// before it can settle: the first and last timestamp (the gap across the boundary), the first and
// the last one-second window (a second that spans the boundary), and its templates (the table
// closes at its 5000th template, which may lie in this chunk or before it). The merge
// (log_report_engine.cpp) joins the chunks in file order.
//
// The scan reads its chunk through a small window of its own (pread), not through a mapping: the
// system maps a file's cached pages in large pieces (up to 2 MiB a touch), so every scanning
// thread would hold megabytes of the log resident however often it gave pages back.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text/timestamps/log_timestamps.h"
#include "logs/report/log_report.h"
#include "logs/report/log_report_template.h"

namespace LogReportScan {

// A line is worked on up to this many bytes (it still counts whole).
inline constexpr int64_t kLineViewBytes = int64_t(4) << 20;
// Sample messages keep this many bytes, enough for their first 120 characters.
inline constexpr size_t kSampleBytes = 480;

// One calendar second's run of consecutive timestamped lines.
struct Window {
  int64_t second = -1;
  int64_t firstLine = 0;
  int64_t lastLine = 0;
  int64_t count = 0;
  int64_t errors = 0;
  int dominant = kReportInfo;  // kReportFatal, kReportError, kReportWarn or kReportInfo
  std::string sample;          // bytes of the representative line
  int firstError = -1;         // level of the first FATAL or ERROR line, -1 when none
  std::string firstErrorSample;
};

struct Gap {
  int64_t endLine = 0;  // the gap runs from line endLine - 1 to endLine
  int64_t deltaMs = 0;
  int64_t fromMs = 0;
  int64_t toMs = 0;
};

struct Chunk {
  int64_t lines = 0;
  int64_t bytes = 0;
  int64_t levels[kReportLevels] = {};
  // First and last timestamped line (0 when the chunk has none).
  int64_t firstMs = 0, firstLine = 0, firstKind = 0;
  int64_t lastMs = 0, lastLine = 0;
  std::vector<Gap> gaps;        // inside the chunk, the largest kept
  int64_t windows = 0;          // windows opened in the chunk
  Window head;                  // the first window (windows >= 1)
  Window tail;                  // the last window (windows >= 2)
  std::vector<Window> middle;   // closed windows between them with 2 lines or more, the busiest kept
  LogTemplateTable templates;   // this chunk's lines only, while templatesScanned
  // False when the scan gave its templates up: the merged table was closed before this chunk, or
  // the chunk's own table reached the cap (the merge then counts the chunk itself if it must).
  bool templatesScanned = false;
  bool canceled = false;
};

struct Params {
  int64_t timeCol = 0;
  size_t topGaps = 10;
  size_t topSpikes = 10;
  int64_t minGapMs = 1000;
  CivilDate today{};
  const std::atomic<int>* cancel = nullptr;
  // Lines before the chunk when known (0 otherwise): the cancel flag is read at every 4096th line.
  int64_t lineOffset = 0;
  // Non-null: templates are skipped once it holds a chunk number below `chunkNumber`.
  const std::atomic<int64_t>* templatesClosedAt = nullptr;
  int64_t chunkNumber = 0;
};

// The window a chunk is read through (tests make it small).
inline constexpr int64_t kWindowBytes = int64_t(256) << 10;

// Bytes [from, to) of an open file, a run of whole lines; `final` tells that it ends the file (its
// last line may lack an LF).
struct ChunkRange {
  int fd = -1;
  int64_t from = 0, to = 0;
  bool final = false;
  int64_t windowBytes = kWindowBytes;
  // The window's bytes, kept from one range to the next when given (a fresh window is a page
  // fault for each of its pages); null: the scan's own.
  std::string* buffer = nullptr;
};

// Scans the range; false when it could not be read whole (a read error, a file cut short).
bool ScanChunk(const Params& params, const ChunkRange& range, Chunk& out);

// Counts the templates of the range into `table` line by line until it closes (the road of the
// chunk in which the table reaches its cap); false when it could not be read.
bool CountTemplates(const ChunkRange& range, LogTemplateTable& table);

// Keeps the `keep` largest of `items` by `key`, ties in their present order: once it holds more
// than twice that many (the trim of the running lists), or always (the final cut).
template <class T, class Key>
void TrimLargest(std::vector<T>& items, size_t keep, Key key, bool always = false) {
  if (!always && items.size() <= 2 * keep) return;
  std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return key(a) > key(b); });
  if (items.size() > keep) items.resize(keep);
}

// The level of a classifier flag in the report's order.
int ReportLevelOfFlag(int64_t flag);

}  // namespace LogReportScan
