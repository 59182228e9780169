// The column filter over a snapshot, in slices; see csv_filter_scan.h.
#include "tabular/filter/csv_filter_scan.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

#include "core/buffer/piece_table.h"
#include "core/text/regex.h"
#include "core/text/regex_budget.h"
#include "tabular/csv_fields.h"
#include "tabular/filter/csv_filter_match.h"
#include "tabular/sort/csv_key_slots.h"
#include "tabular/sort/parallel_parts.h"

namespace {

constexpr int64_t kCheckEvery = 128;

struct SliceState {
  CsvKeySlice rows;
  std::vector<int32_t> matches;
  std::atomic<int64_t> done{0};
  std::atomic<int> finished{0};
  int64_t state = kCsvFilterRunDone;
};

struct Scan {
  const CsvSortSource* source = nullptr;
  const CsvFilterScanRequest* request = nullptr;
  const CsvFilterScanControl* control = nullptr;
  std::u16string delimiter;
  RegexBudget budget;
  std::atomic<int> halt{0};  // a slice failed or hit a limit: the others stop too
};

bool Stopped(const Scan& scan) {
  const CsvFilterScanControl& c = *scan.control;
  return scan.halt.load(std::memory_order_relaxed) || (c.stop && c.stop->load(std::memory_order_relaxed)) ||
         (c.stopAlso && c.stopAlso->load(std::memory_order_relaxed));
}

int64_t DocRow(const CsvSortSource& source, int64_t viewRow) {
  return viewRow < int64_t(source.viewToDoc.size()) ? source.viewToDoc[size_t(viewRow)] : viewRow;
}

void ScanRows(Scan& scan, SliceState& slice, int64_t handle) {
  const CsvSortSource& source = *scan.source;
  const int64_t lines = std::max<int64_t>(1, source.lineCount);
  Document_Core::MappedLocateCache locate;
  std::u16string line, cell;
  slice.matches.reserve(size_t(std::min<int64_t>(slice.rows.lastRow - slice.rows.firstRow + 1, 1 << 16)));
  for (int64_t v = slice.rows.firstRow; v <= slice.rows.lastRow; ++v) {
    if ((v - slice.rows.firstRow) % kCheckEvery == 0) {
      slice.done.store(v - slice.rows.firstRow, std::memory_order_relaxed);
      if (Stopped(scan)) {
        slice.state = scan.halt.load() ? kCsvFilterRunFailed : kCsvFilterRunStopped;
        return;
      }
    }
    const int64_t doc = DocRow(source, v);
    if (doc < 0 || doc >= lines) continue;
    if (!Document_Core::ReadLineText(*source.table, doc, locate, line)) {
      slice.state = kCsvFilterRunFailed;  // the mapped file was cut short under the run
      scan.halt.store(1);
      return;
    }
    const int found = CsvFilterMatchLine(handle, line, scan.delimiter, scan.request->column, cell);
    if (found < 0) {
      slice.state = kCsvFilterRunTooComplex;
      scan.halt.store(1);
      return;
    }
    if (found) slice.matches.push_back(int32_t(doc));
  }
  slice.done.store(slice.rows.lastRow - slice.rows.firstRow + 1, std::memory_order_relaxed);
}

void RunSlice(Scan& scan, SliceState& slice) {
  RegexBudgetScope joined(&scan.budget);
  const int64_t handle = RegexCompile(scan.request->pattern, uint32_t(scan.request->flags), 1);
  if (!handle) {
    slice.state = kCsvFilterRunFailed;
    scan.halt.store(1);
  } else {
    try {
      ScanRows(scan, slice, handle);
    } catch (const std::bad_alloc&) {
      slice.state = kCsvFilterRunFailed;
      scan.halt.store(1);
    }
    RegexFree(handle);
  }
  slice.finished.store(1, std::memory_order_release);
}

// The worst state of the slices: a limit over a failure over a stop.
int64_t Combined(const std::vector<SliceState>& slices) {
  int64_t state = kCsvFilterRunDone;
  for (const SliceState& s : slices) {
    if (s.state == kCsvFilterRunTooComplex) return kCsvFilterRunTooComplex;
    if (s.state == kCsvFilterRunFailed) state = kCsvFilterRunFailed;
    if (s.state == kCsvFilterRunStopped && state == kCsvFilterRunDone) state = kCsvFilterRunStopped;
  }
  return state;
}

}  // namespace

int64_t RunCsvFilterScan(const CsvSortSource& source, const CsvFilterScanRequest& request,
                         const CsvFilterScanControl& control, CsvFilterScanOutcome& out) {
  out = CsvFilterScanOutcome{};
  out.state = kCsvFilterRunFailed;
  if (!source.table || request.pattern.empty()) return out.state;
  const int64_t n = std::max<int64_t>(1, source.rowCount);
  const int64_t m = std::max<int64_t>(1, source.lineCount);
  Scan scan;
  scan.source = &source;
  scan.request = &request;
  scan.control = &control;
  scan.delimiter = source.delimiter.empty() ? std::u16string(u",") : source.delimiter;

  const std::vector<CsvKeySlice> plan = PlanCsvKeySlices(0, n, false);
  std::vector<SliceState> slices(plan.size());
  for (size_t k = 0; k < plan.size(); ++k) slices[k].rows = plan[k];
  std::vector<std::thread> threads;
  for (size_t k = 0; k < slices.size(); ++k) {
    try {
      threads.emplace_back([&scan, &slices, k] { RunSlice(scan, slices[k]); });
    } catch (...) {
      RunSlice(scan, slices[k]);
    }
  }
  for (int polls = 0;; ++polls) {
    bool all = true;
    int64_t rows = 0;
    for (const SliceState& s : slices) {
      all = all && s.finished.load(std::memory_order_acquire);
      rows += s.done.load(std::memory_order_relaxed);
    }
    if (control.progress) control.progress(std::min(rows, n));
    if (all) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(polls < 20 ? 1 : std::max(1, control.pollMs)));
  }
  for (std::thread& t : threads) t.join();
  out.state = Combined(slices);
  if (out.state != kCsvFilterRunDone && out.state != kCsvFilterRunStopped) return out.state;
  try {
    size_t total = 0;
    for (const SliceState& s : slices) total += s.matches.size();
    out.viewToDoc.reserve(total);
    for (SliceState& s : slices) {
      out.viewToDoc.insert(out.viewToDoc.end(), s.matches.begin(), s.matches.end());
      std::vector<int32_t>().swap(s.matches);
    }
    if (out.state == kCsvFilterRunDone) {
      out.docToView.assign(size_t(m), -1);
      const int64_t count = int64_t(out.viewToDoc.size());
      const int parts = count >= 4 * kCsvKeyMinSliceRows ? kCsvKeyMaxWorkers : 1;
      RunInParallelParts(parts, [&](int k) {
        for (int64_t i = count * k / parts, end = count * (k + 1) / parts; i < end; ++i) {
          const int32_t d = out.viewToDoc[size_t(i)];
          if (d >= 0 && d < m) out.docToView[size_t(d)] = int32_t(i);
        }
      });
    }
  } catch (const std::bad_alloc&) {
    out = CsvFilterScanOutcome{};
    out.state = kCsvFilterRunFailed;
  }
  return out.state;
}
