// The CSV parse probe; see csv_parse_probe.h.
#include "selfcheck/bench/csv/csv_parse_probe.h"

#include <algorithm>
#include <vector>

#include "core/buffer/buffer_io.h"
#include "selfcheck/bench/scratch_document.h"
#include "selfcheck/bench/timing_probes.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/grid/csv_delimiter_score.h"

namespace {

constexpr int64_t kMaxLines = 100000;
constexpr int64_t kSniffLines = 400;
constexpr int64_t kSplitLines = 2000;

}  // namespace

int64_t MeasureCsvParse(const std::string& path, int64_t repeats, int64_t* maxColumnsOut, int64_t* p50,
                        int64_t* p95) {
  repeats = std::max<int64_t>(1, repeats);
  std::vector<int64_t> samples;
  samples.reserve(size_t(repeats));
  int64_t firstMax = 0;
  std::vector<std::u16string> fields;
  for (int64_t r = 0; r < repeats; ++r) {
    ScratchDocument doc;
    if (!Document_Core::InitFromMappedFile(*doc.pt, path)) return -1;
    // The clock is read after the open, so a sample covers the line count, fetching the lines,
    // choosing the delimiter and splitting.
    const int64_t before = G_ProbeClockMs();
    // The lower bound of 1 makes even a document that reports no lines go through one fetch and
    // one split.
    const int64_t lines = std::clamp<int64_t>(Document_Core::GetLineCount(*doc.pt), 1, kMaxLines);
    CsvDelimiterScore score;
    const int64_t split = std::min(lines, kSplitLines);
    std::vector<std::u16string> texts;
    texts.reserve(size_t(split));
    for (int64_t i = 0; i < split; ++i) texts.push_back(Document_Core::GetLineText(*doc.pt, i));
    // The sniffing limit is below the split limit, so these indexes stay inside texts. A file of
    // 50 lines has all 50 sampled and split; one of 5,000 lines has 400 sampled and 2,000 split.
    for (int64_t i = 0; i < std::min(lines, kSniffLines); ++i) AddCsvDelimiterSample(score, texts[size_t(i)]);
    const std::u16string delimiter(1, kCsvDelimiterCandidates[CsvDelimiterWinner(score)]);
    int64_t widest = 0;
    // The same fields vector serves each line and each repeat; only the returned field count is
    // used here.
    for (const std::u16string& text : texts) widest = std::max(widest, CsvSplitLineCopy(text, delimiter, fields));
    // A clock that steps back counts as 0, so no negative sample goes into the average, where -1
    // stands for a failed open.
    samples.push_back(std::max<int64_t>(0, G_ProbeClockMs() - before));
    if (r == 0) firstMax = widest;
  }
  const int64_t average = SampleStatistics(samples, p50, p95);
  if (maxColumnsOut) *maxColumnsOut = firstMax;
  return average;
}
