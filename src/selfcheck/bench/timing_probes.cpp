// The open and scroll timing probes; see timing_probes.h.
#include "selfcheck/bench/timing_probes.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>

#include "core/buffer/buffer_io.h"
#include "core/document/io/document_open.h"
#include "core/buffer/mapped/mapped_text.h"
#include "core/buffer/piece_table.h"
#include "datagrids/json/ndjson_grid.h"
#include "datagrids/parquet/parquet_grid.h"
#include "platform/os/files/mapped_file.h"
#include "search/editor/filter/mapped_line_scan.h"
#include "selfcheck/bench/scratch_document.h"

// Times how long files take to open, filter, compare and scroll. Each Measure function opens a
// fresh document per repeat, reads G_ProbeClockMs around the work, collects one sample per repeat
// and lets SampleStatistics reduce them; counts such as matches or hunks come from the first
// repeat. Parquet and JSON Lines files branch off to their grids when opening and scrolling.
// Filtering and comparing read the mapped bytes directly while the document is an unedited
// mapping, and otherwise fetch decoded lines.
int64_t ProbeMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SampleStatistics(std::vector<int64_t>& samples, int64_t* p50, int64_t* p95) {
  const int64_t n = int64_t(samples.size());
  if (n == 0) {
    if (p50) *p50 = 0;
    if (p95) *p95 = 0;
    return 0;
  }
  std::sort(samples.begin(), samples.end());
  // With 20 samples p50 is index 10 and p95 index 19; with 3 they are 1 and 2; a single sample
  // serves as both.
  const auto at = [&](int64_t i) { return samples[size_t(std::min(i, n - 1))]; };
  if (p50) *p50 = at(n / 2);
  if (p95) *p95 = at(n * 95 / 100);
  int64_t sum = 0;
  for (int64_t s : samples) sum += s;
  return sum / n;
}

namespace {

// The clock can be replaced, so a reading that runs backwards counts as 0 and does not pull the
// average down.
int64_t Elapsed(int64_t before) { return std::max<int64_t>(0, G_ProbeClockMs() - before); }

// At most one piece over a live mapping is the condition for reading the file's bytes in place of
// the document's text.
bool IsUneditedMapping(const Document_Core::PieceTable& pt) {
  return pt.mapped && pt.map.viewAddress && pt.pieces.size() <= 1;
}

// The lines of an unedited mapped document as its bytes, without their line breaks. Read inside
// the mapping's guard.
class MappedLineBytes {
 public:
  // Offsets count from textStart, so whatever precedes the text in the file belongs to no line,
  // and bytes_ is the text's length, not the file's.
  explicit MappedLineBytes(const Document_Core::PieceTable& pt)
      : pt_(pt), text_(pt.map.viewAddress + pt.textStart), bytes_(pt.map.size - pt.textStart) {}
  std::string_view Line(int64_t i) {
    const int64_t lines = Document_Core::GetLineCount(pt_);
    const int64_t a = ByteOf(pt_.lineStarts[size_t(i)]);
    int64_t z = i + 1 < lines ? ByteOf(pt_.lineStarts[size_t(i) + 1]) : bytes_;
    if (z > a && text_[z - 1] == '\n') --z;
    if (z > a && text_[z - 1] == '\r') --z;
    return {reinterpret_cast<const char*>(text_ + a), size_t(z - a)};
  }

 private:
  // Line starts are counted in text units. In ASCII text a unit is a byte; otherwise the position
  // is looked up through the checkpoints, with a cache kept between calls, which is why this
  // method is not const.
  int64_t ByteOf(int64_t unit) {
    if (pt_.isAscii) return std::min(unit, bytes_);
    return Document_Core::LocateMappedUnit(text_, bytes_, pt_.checkpoints, false, unit, &cache_).byte;
  }
  const Document_Core::PieceTable& pt_;
  const unsigned char* text_;
  int64_t bytes_;
  Document_Core::MappedLocateCache cache_;
};

// Lines holding the needle (match case), found in the mapped bytes on several cores; -1 when the
// bytes cannot answer for the document's lines (a lone CR breaks a line there, not for the scan).
int64_t CountMatchingLinesInMapping(const Document_Core::PieceTable& pt, const std::u16string& needle, int64_t lines) {
  MappedLineScan scan;
  scan.path = pt.sourcePath;
  scan.from = pt.textStart;
  scan.pattern = needle;
  scan.flags = 1;
  scan.linesOnly = true;
  // Only the number of hits is used here, so no hit needs keeping.
  scan.keepLimit = 0;
  scan.Run();
  // A scan that did not finish, or that split the text into another number of lines than the
  // document, gives -1, and MeasureFilter then counts line by line.
  if (scan.status != kMappedScanDone || scan.linesScanned != lines) return -1;
  return scan.hitsFound.load();
}

}  // namespace

int64_t DatasetLineCount(const std::string& path) {
  ScratchDocument doc;
  if (!Document_Core::InitFromMappedFile(*doc.pt, path)) return 0;
  const int64_t lines = Document_Core::GetLineCount(*doc.pt);
  // After a final break the last line starts at the document's end: "a\nb\n" has starts 0, 2 and 4
  // and length 4, so 3 lines are answered as 2.
  const bool emptyLast = lines > 1 && doc.pt->lineStarts.back() == Document_Core::GetLength(*doc.pt);
  return emptyLast ? lines - 1 : lines;
}

int64_t MeasureOpen(const std::string& path, int64_t repeats, int64_t* p50, int64_t* p95) {
  repeats = std::max<int64_t>(1, repeats);
  const std::string ext = Document_Core::LowerExtension(path);
  if (ext == "parquet")
    return ProbeParquetFile(path, repeats, p50, p95);
  if (ext == "jsonl" || ext == "ndjson") {
    std::vector<int64_t> samples = NdjsonGrid_TimeOpens(path, repeats);
    // The grid reports failure as an empty list, which SampleStatistics would turn into an average
    // of 0.
    return samples.empty() ? -1 : SampleStatistics(samples, p50, p95);
  }
  std::vector<int64_t> samples;
  samples.reserve(size_t(repeats));
  for (int64_t r = 0; r < repeats; ++r) {
    ScratchDocument doc;
    const int64_t before = G_ProbeClockMs();
    const int opened = Document_Core::InitFromMappedFile(*doc.pt, path);
    // Taken straight after the open, so that freeing the document at the end of the scope is not
    // timed.
    const int64_t sample = Elapsed(before);
    if (!opened) return -1;
    samples.push_back(sample);
  }
  return SampleStatistics(samples, p50, p95);
}

int64_t MeasureFilter(const std::string& path, const std::u16string& needle, int64_t repeats, int64_t* matches,
                      int64_t* p50, int64_t* p95) {
  repeats = std::max<int64_t>(1, repeats);
  std::vector<int64_t> samples;
  samples.reserve(size_t(repeats));
  int64_t first = 0;
  for (int64_t r = 0; r < repeats; ++r) {
    ScratchDocument doc;
    if (!Document_Core::InitFromMappedFile(*doc.pt, path)) return -1;
    const int64_t before = G_ProbeClockMs();
    const int64_t lines = std::max<int64_t>(1, Document_Core::GetLineCount(*doc.pt));
    // An empty needle is settled here because find() would report it in every line. Both other
    // routes use -1 to ask for the loop below.
    int64_t found = needle.empty() ? 0 : IsUneditedMapping(*doc.pt) ? CountMatchingLinesInMapping(*doc.pt, needle, lines) : -1;
    if (found < 0) {
      found = 0;
      for (int64_t line = 0; line < lines; ++line)
        if (Document_Core::GetLineText(*doc.pt, line).find(needle) != std::u16string::npos) ++found;
    }
    samples.push_back(Elapsed(before));
    if (r == 0) first = found;
  }
  if (matches) *matches = first;
  return SampleStatistics(samples, p50, p95);
}

int64_t MeasureLineDiff(const std::string& pathA, const std::string& pathB, int64_t repeats, int64_t* changedOut,
                        int64_t* hunksOut, int64_t* p50, int64_t* p95) {
  repeats = std::max<int64_t>(1, repeats);
  std::vector<int64_t> samples;
  samples.reserve(size_t(repeats));
  int64_t firstChanged = 0, firstHunks = 0;
  for (int64_t r = 0; r < repeats; ++r) {
    ScratchDocument a, b;
    if (!Document_Core::InitFromMappedFile(*a.pt, pathA)) return -1;
    if (!Document_Core::InitFromMappedFile(*b.pt, pathB)) return -1;  // a is freed by its scope
    const int64_t linesA = std::max<int64_t>(1, Document_Core::GetLineCount(*a.pt));
    const int64_t linesB = std::max<int64_t>(1, Document_Core::GetLineCount(*b.pt));
    const int64_t n = std::max<int64_t>(1, std::max(linesA, linesB));
    const int64_t before = G_ProbeClockMs();
    int64_t changed = 0, hunks = 0, end = 0;
    bool open = false;
    // Positions must come in ascending order. A difference at 5 sets end to 7, so equal lines at 6
    // and 7 leave the hunk open and a difference at 8 extends it to 10. If 8 is equal too, it lies
    // past 7 and closes the hunk, and a difference at 9 opens a second one.
    const auto step = [&](int64_t i, bool equal) {
      if (equal) {
        if (open && i > end) {
          ++hunks;
          open = false;
        }
        return;
      }
      ++changed;
      end = i + 2;
      open = true;
    };
    if (IsUneditedMapping(*a.pt) && IsUneditedMapping(*b.pt)) {
      // Byte for byte: equal UTF-8 lines are equal texts, with no decoded copy of either.
      MappedLineBytes bytesA(*a.pt), bytesB(*b.pt);
      // The lines are read straight from the mapping, so the whole walk runs inside the guard;
      // when it reports failure the counts may cover only part of the files and are dropped.
      const bool read = Platform_Files::GuardedMappedRead([&] {
        for (int64_t i = 0; i < n; ++i)
          step(i, (i < linesA ? bytesA.Line(i) : std::string_view()) == (i < linesB ? bytesB.Line(i) : std::string_view()));
      });
      if (!read) return -1;
    } else {
      for (int64_t i = 0; i < n; ++i)
        step(i, (i < linesA ? Document_Core::GetLineText(*a.pt, i) : std::u16string()) ==
                    (i < linesB ? Document_Core::GetLineText(*b.pt, i) : std::u16string()));
    }
    // step() counts a hunk only at an equal line beyond its end, so one that reaches the end of
    // the files is counted here.
    if (open) ++hunks;
    samples.push_back(Elapsed(before));
    if (r == 0) {
      firstChanged = changed;
      firstHunks = hunks;
    }
  }
  const int64_t average = SampleStatistics(samples, p50, p95);
  if (changedOut) *changedOut = firstChanged;
  if (hunksOut) *hunksOut = firstHunks;
  return average;
}

int64_t MeasureScroll(const std::string& path, int64_t rows, int64_t passes, int64_t* rowsOut, int64_t* freezesOut,
                      int64_t* longestOut, int64_t* p50, int64_t* p95) {
  rows = std::max<int64_t>(1, rows);
  passes = std::max<int64_t>(1, passes);
  const std::string ext = Document_Core::LowerExtension(path);
  const bool parquet = ext == "parquet";
  if (parquet || ext == "jsonl" || ext == "ndjson") {
    // Both grid probes share one signature, so one pointer serves either. The passes argument is
    // not used on this route: the single pass time stands for the average and both percentiles.
    auto* scroll = parquet ? ParquetGrid_ScrollProbe : NdjsonGrid_ScrollProbe;
    int64_t fetched = 0, freezes = 0, longest = 0;
    const int64_t pass = scroll(path, rows, &fetched, &freezes, &longest);
    if (pass < 0) return -1;
    if (rowsOut) *rowsOut = fetched;
    if (freezesOut) *freezesOut = freezes;
    if (longestOut) *longestOut = longest;
    if (p50) *p50 = pass;
    if (p95) *p95 = pass;
    return pass;
  }
  std::vector<int64_t> times;
  times.reserve(size_t(passes));
  int64_t firstRows = 0, firstFreezes = 0, firstLongest = 0;
  for (int64_t p = 0; p < passes; ++p) {
    ScratchDocument doc;
    if (!Document_Core::InitFromMappedFile(*doc.pt, path)) return -1;
    const int64_t lines = std::max<int64_t>(1, Document_Core::GetLineCount(*doc.pt));
    const int64_t steps = std::max<int64_t>(1, std::min(lines, rows));
    const int64_t stride = std::max<int64_t>(1, lines / steps);
    int64_t fetched = 0, freezes = 0, longest = 0, line = 0;
    const int64_t start = G_ProbeClockMs();
    for (int64_t k = 0; k < steps; ++k) {
      const int64_t before = G_ProbeClockMs();
      const std::u16string text = Document_Core::GetLineText(*doc.pt, line);
      // Left unclamped: a negative difference is no freeze and cannot lower longest, which starts
      // at 0.
      const int64_t took = G_ProbeClockMs() - before;
      if (took > kFreezeMs) ++freezes;
      longest = std::max(longest, took);
      ++fetched;
      line = std::min(line + stride, lines - 1);
    }
    times.push_back(Elapsed(start));
    if (p == 0) {
      firstRows = fetched;
      firstFreezes = freezes;
      firstLongest = longest;
    }
  }
  if (rowsOut) *rowsOut = firstRows;
  if (freezesOut) *freezesOut = firstFreezes;
  if (longestOut) *longestOut = firstLongest;
  return SampleStatistics(times, p50, p95);
}
