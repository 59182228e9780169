// The sort benchmark's two measured ways; see csv_sort_bench_cases.h.
#include "tabular/sort/csv_sort_bench_cases.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "core/buffer/buffer_io.h"
#include "core/buffer/line_feed_scan.h"
#include "core/buffer/piece_table.h"
#include "platform/os/files/mapped_file.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/sort/csv_sort.h"
#include "tabular/grid/csv_delimiter_score.h"
#include "tabular/sort/csv_sort_run.h"

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Each list holds one entry per iteration, in milliseconds, and a negative duration is stored as
// 0.
struct Durations {
  std::vector<int64_t> collect, sort, apply, total;
  void Add(int64_t c, int64_t s, int64_t a, int64_t t) {
    collect.push_back(std::max<int64_t>(0, c));
    sort.push_back(std::max<int64_t>(0, s));
    apply.push_back(std::max<int64_t>(0, a));
    total.push_back(std::max<int64_t>(0, t));
  }
};

// The division drops the fraction: 3 and 4 average to 3.
int64_t Average(const std::vector<int64_t>& v) {
  int64_t sum = 0;
  for (int64_t x : v) sum += x;
  return v.empty() ? 0 : sum / int64_t(v.size());
}

// The list is taken by value, so sorting it leaves the caller's samples in iteration order. An
// index past the end reads the largest sample.
int64_t At(std::vector<int64_t> v, int64_t index) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[size_t(std::min<int64_t>(index, int64_t(v.size()) - 1))];
}

int64_t Summarise(const Durations& d, int64_t iterations, int64_t rows, CsvSortBenchFigures* out) {
  if (out) {
    // The percentile is an index into the sorted samples: 100 iterations read index 95, while 10
    // read index 9, the largest. Each phase is sorted by itself, so the figures may come from
    // different iterations and need not add up to the total.
    const int64_t p95 = iterations * 95 / 100;
    out->rows = rows;
    out->collectAvg = Average(d.collect);
    out->sortAvg = Average(d.sort);
    out->applyAvg = Average(d.apply);
    out->p50 = At(d.total, iterations / 2);
    out->p95 = At(d.total, p95);
    out->collectP95 = At(d.collect, p95);
    out->sortP95 = At(d.sort, p95);
    out->applyP95 = At(d.apply, p95);
  }
  return Average(d.total);
}

std::u16string DetectDelimiter(const std::vector<std::u16string>& sample) {
  CsvDelimiterScore score;
  for (const std::u16string& line : sample) AddCsvDelimiterSample(score, line);
  return std::u16string(1, kCsvDelimiterCandidates[CsvDelimiterWinner(score)]);
}

// Widens each byte by itself, without decoding. The bytes of a multi-byte UTF-8 character are all
// 0x80 or above, so none of them can pass for an ASCII delimiter.
std::u16string Latin(const unsigned char* p, int64_t n) {
  std::u16string out;
  for (int64_t i = 0; i < n; ++i) out.push_back(char16_t(p[i]));  // only the ASCII delimiters count
  return out;
}

}  // namespace

int64_t RunCsvSortBenchCase(const std::string& path, int64_t column, int64_t iterations, CsvSortBenchFigures* out) {
  iterations = std::max<int64_t>(1, iterations);
  column = std::max<int64_t>(0, column);
  Durations d;
  int64_t rows = 0;
  for (int64_t it = 0; it < iterations; ++it) {
    // The file is mapped afresh for each iteration, and each way out after this line unmaps it
    // first.
    Platform_Files::MappedFileView view;
    if (!Platform_Files::MapFileView(path, view)) return -1;
    CsvSortSource source;
    source.bytes = view.viewAddress;
    // The first lines only: the text is cut at the break that ends line 100,000. Lines break as
    // the baseline's text store breaks them: LF, CR LF or a lone CR.
    source.loneCrBreaks = true;
    int64_t lfs = 0, cut = view.size;
    std::vector<std::u16string> sample;
    // The scan touches the mapped bytes directly, so it runs inside the guarded read; its results
    // are used only when that answers true.
    const bool read = Platform_Files::GuardedMappedRead([&] {
      for (int64_t pos = 0; pos < view.size;) {
        const int64_t at = LargeFile_Buffer::FindLineBreak(view.viewAddress, pos, view.size);
        if (sample.size() < 400) sample.push_back(Latin(view.viewAddress + pos, at - pos));
        // The last line has no break after it: it is sampled but not counted in lfs.
        if (at >= view.size) break;
        if (++lfs == kCsvSortBenchMaxLines) {
          cut = at;
          break;
        }
        pos = at + 1;
        // CR LF is one break: without this step the LF would count as an empty line of its own.
        if (view.viewAddress[at] == '\r' && pos < view.size && view.viewAddress[pos] == '\n') ++pos;
      }
    });
    if (!read) {
      Platform_Files::UnmapFileView(view);
      return -1;
    }
    source.byteCount = cut;
    // The cut equals the size only when the line limit was not reached. Then there is one line
    // more than breaks: "a\nb" has 1 break and 2 rows, "a\nb\n" has 2 breaks and 3 rows, the last
    // one empty.
    source.rowCount = source.lineCount = cut == view.size ? lfs + 1 : kCsvSortBenchMaxLines;
    source.delimiter = DetectDelimiter(sample);
    CsvSortRequest request;
    request.column = column;
    // Starting at row 1 keeps the header in place; a single row is sorted as data.
    request.firstRow = source.rowCount > 1 ? 1 : 0;
    CsvSortOutcome outcome;
    const int ok = RunCsvSort(source, request, CsvSortControl{}, outcome);
    // The sort reads through source.bytes, so the view has to stay mapped until it returns. Only
    // figures are taken from the outcome afterwards.
    Platform_Files::UnmapFileView(view);
    if (!ok) return -1;
    if (it == 0) rows = outcome.rowCount;
    // The times are those the sort reports, so the mapping, line scan and delimiter detection
    // above are not part of them.
    d.Add(outcome.collectMs, outcome.sortMs, outcome.applyMs, outcome.totalMs);
  }
  return Summarise(d, iterations, rows, out);
}

int64_t BenchCsvSortFromPieceTable(const std::string& path, int64_t column, int64_t iterations,
                                   CsvSortBenchFigures* out) {
  iterations = std::max<int64_t>(1, iterations);
  column = std::max<int64_t>(0, column);
  Durations d;
  int64_t rows = 0;
  for (int64_t it = 0; it < iterations; ++it) {
    Document_Core::PieceTable table;
    if (!Document_Core::InitFromMappedFile(table, path)) return -1;
    // The clock starts once the table is loaded, so loading is not timed, but counting the lines
    // and detecting the delimiter are part of the collecting time.
    const int64_t start = NowMs();
    const int64_t n = std::max<int64_t>(1, Document_Core::GetLineCount(table));
    std::vector<std::u16string> sample;
    for (int64_t i = 0; i < std::min<int64_t>(n, 400); ++i) sample.push_back(Document_Core::GetLineText(table, i));
    const std::u16string delimiter = DetectDelimiter(sample);
    std::vector<CsvSortItem> items(static_cast<size_t>(n));
    std::vector<int64_t> order(static_cast<size_t>(n));
    bool allNumeric = true;
    for (int64_t i = 0; i < n; ++i) {
      const std::u16string line = Document_Core::GetLineText(table, i);
      int64_t s = 1, len = 0, quoted = 0;
      CsvSortItem& item = items[size_t(i)];
      item.docRow = i;
      // A row where the column is not found keeps an empty key and still takes part in the sort.
      if (CsvLocateField(line, delimiter, column, &s, &len, &quoted)) item.textKey = CsvFieldText(line, s, len, quoted);
      double value = 0;
      // The first key that does not parse ends the parsing for all later rows and makes the whole
      // sort a text sort, which ignores the numbers already stored. Text keys are therefore filled
      // for every row.
      if (allNumeric && CsvParseNumber(item.textKey, &value))
        item.numKey = value;
      else
        allNumeric = false;
      order[size_t(i)] = i;
    }
    const int64_t collected = NowMs();
    CsvSortContext ctx;
    ctx.items = items.data();
    ctx.order = order.data();
    ctx.count = n;
    // The context has no cancel flag, callback or step callback, so the sort runs through without
    // pausing.
    if (!CsvSortItemsInPlaceWithData(&ctx, 0, n - 1, allNumeric ? 1 : 0, 1)) return -1;
    const int64_t sorted = NowMs();
    std::vector<int32_t> viewToDoc(static_cast<size_t>(n)), docToView(static_cast<size_t>(n), -1);
    for (int64_t p = 0; p < n; ++p) {
      // Builds the two maps as inverses: document rows sorted as 2, 0, 1 give viewToDoc {2, 0, 1}
      // and docToView {1, 2, 0}. Each row occurs once in the order, so no -1 is left.
      const int64_t row = items[size_t(order[size_t(p)])].docRow;
      viewToDoc[size_t(p)] = int32_t(row);
      docToView[size_t(row)] = int32_t(p);
    }
    const int64_t end = NowMs();
    if (it == 0) rows = n;
    d.Add(collected - start, sorted - collected, end - sorted, end - start);
  }
  return Summarise(d, iterations, rows, out);
}
