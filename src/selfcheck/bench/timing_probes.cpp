// The open and scroll timing probes; see timing_probes.h.
#include "selfcheck/bench/timing_probes.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "core/buffer/buffer_io.h"
#include "core/document/document_open.h"
#include "core/buffer/piece_table.h"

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
  const auto at = [&](int64_t i) { return samples[size_t(std::min(i, n - 1))]; };
  if (p50) *p50 = at(n / 2);
  if (p95) *p95 = at(n * 95 / 100);
  int64_t sum = 0;
  for (int64_t s : samples) sum += s;
  return sum / n;
}

namespace {

int64_t Elapsed(int64_t before) { return std::max<int64_t>(0, G_ProbeClockMs() - before); }

// A private document of the text store, freed at the end of its scope.
struct ScratchDocument {
  std::unique_ptr<Document_Core::PieceTable> pt = std::make_unique<Document_Core::PieceTable>();
  ~ScratchDocument() { Document_Core::Free(*pt); }
};

}  // namespace

int64_t MeasureOpen(const std::string& path, int64_t repeats, int64_t* p50, int64_t* p95) {
  repeats = std::max<int64_t>(1, repeats);
  const std::string ext = Document_Core::LowerExtension(path);
  if (ext == "parquet")
    return G_GridProbeSlots.probeParquetFile ? G_GridProbeSlots.probeParquetFile(path, repeats, p50, p95) : -1;
  if (ext == "jsonl" || ext == "ndjson")
    return G_GridProbeSlots.measureNdjsonOpen ? G_GridProbeSlots.measureNdjsonOpen(path, repeats, p50, p95) : -1;
  std::vector<int64_t> samples;
  samples.reserve(size_t(repeats));
  for (int64_t r = 0; r < repeats; ++r) {
    ScratchDocument doc;
    const int64_t before = G_ProbeClockMs();
    const int opened = Document_Core::InitFromMappedFile(*doc.pt, path);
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
    int64_t found = 0;
    for (int64_t line = 0; line < lines && !needle.empty(); ++line)
      if (Document_Core::GetLineText(*doc.pt, line).find(needle) != std::u16string::npos) ++found;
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
    for (int64_t i = 0; i < n; ++i) {
      const std::u16string ta = i < linesA ? Document_Core::GetLineText(*a.pt, i) : std::u16string();
      const std::u16string tb = i < linesB ? Document_Core::GetLineText(*b.pt, i) : std::u16string();
      if (ta == tb) {
        if (open && i > end) {
          ++hunks;
          open = false;
        }
        continue;
      }
      ++changed;
      end = i + 2;
      open = true;
    }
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
    auto* scroll = parquet ? G_GridProbeSlots.scrollParquetGrid : G_GridProbeSlots.scrollNdjsonGrid;
    int64_t fetched = 0, freezes = 0, longest = 0;
    const int64_t pass = scroll ? scroll(path, rows, &fetched, &freezes, &longest) : -1;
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
