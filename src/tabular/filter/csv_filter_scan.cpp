// The column filter over a snapshot, in slices; see csv_filter_scan.h.
#include "tabular/filter/csv_filter_scan.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

#include "core/buffer/piece_table.h"
#include "core/text/regex/regex.h"
#include "core/buffer/line_feed_scan.h"
#include "core/text/regex/regex_budget.h"
#include "core/text/regex/regex_bytes.h"
#include "core/text/text_utf.h"
#include "platform/os/cache_line.h"
#include "platform/os/files/mapped_file.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/fields/csv_fields_bytes.h"
#include "tabular/filter/csv_filter_match.h"
#include "tabular/sort/csv_key_slots.h"
#include "tabular/sort/parallel_parts.h"

namespace {

constexpr int64_t kCheckEvery = 128;

struct alignas(kCacheLine) SliceState {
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

// One slice's thread: the run's budget joined, a pattern compiled for the thread, body(handle)
// (false: failed). A failure of any kind stops the other slices too.
template <typename SliceT, typename Body>
void RunSliceWith(Scan& scan, SliceT& slice, const Body& body) {
  RegexBudgetScope joined(&scan.budget);
  const int64_t handle = RegexCompile(scan.request->pattern, uint32_t(scan.request->flags), 1);
  bool ok = handle != 0;
  if (ok) {
    try {
      ok = body(handle);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    RegexFree(handle);
  }
  if (!ok) {
    slice.state = kCsvFilterRunFailed;
    scan.halt.store(1);
  }
  slice.finished.store(1, std::memory_order_release);
}

void RunSlice(Scan& scan, SliceState& slice) {
  RunSliceWith(scan, slice, [&](int64_t handle) {
    ScanRows(scan, slice, handle);
    return true;
  });
}

// ---- The bytes road: an unedited mapped file in document order, read in place. Each slice is a
// byte range of whole lines; its matches are line numbers within it until the slices' line
// counts are known. Lines break as the text store breaks a mapped original (LF, CR LF, lone CR).

struct alignas(kCacheLine) ByteSlice {
  int64_t begin = 0, end = 0;  // byte range; the last slice also holds the empty line after a final break
  bool last = false;
  std::vector<int32_t> matches;  // line numbers within the slice
  int64_t lines = 0;
  std::atomic<int64_t> bytesDone{0};
  std::atomic<int> finished{0};
  int64_t state = kCsvFilterRunDone;
  // Scratch of the scan, kept here: a fault in the mapping leaves the scan without unwinding.
  std::string unescaped;
  std::u16string wide;
};

// The start of the first line that begins at or after `at` (a line that `at` cuts goes to the
// slice before).
int64_t LineStartFrom(const unsigned char* text, int64_t size, int64_t at) {
  if (at <= 0) return 0;
  if (at >= size) return size;
  if (text[at - 1] == '\n' || (text[at - 1] == '\r' && text[at] != '\n')) return at;
  const int64_t brk = LargeFile_Buffer::FindLineBreak(text, at, size);
  if (brk >= size) return size;
  return brk + (text[brk] == '\r' && brk + 1 < size && text[brk + 1] == '\n' ? 2 : 1);
}

// One cell: 1 match, 0 none, -1 a limit. Cells that are not well-formed UTF-8 are decoded and
// matched by the wrapper, as the text store would show them.
int MatchCellBytes(const ByteRegex& regex, int64_t handle, const unsigned char* cell, int64_t length,
                   std::u16string& wide) {
  const std::string_view view(reinterpret_cast<const char*>(cell), size_t(length));
  if (Utf8FirstInvalid(view) < 0) {
    int64_t s = 0, e = 0;
    return regex.Match(cell, length, 0, &s, &e);
  }
  wide = Utf8ToUtf16(view);
  return RegexMatchRange(handle, wide, 0, nullptr, nullptr);
}

void ScanByteSlice(Scan& scan, ByteSlice& slice, const ByteRegex& regex, int64_t handle) {
  const unsigned char* text = scan.source->bytes;
  const int64_t size = scan.source->byteCount;
  const int delimiter = int(CsvDelimiterChar(scan.delimiter));
  std::string& unescaped = slice.unescaped;
  int64_t pos = slice.begin;
  for (int64_t line = 0;; ++line) {
    if (pos >= slice.end && !(slice.last && pos == size)) break;
    if (line % kCheckEvery == 0) {
      slice.bytesDone.store(pos - slice.begin, std::memory_order_relaxed);
      if (Stopped(scan)) {
        slice.state = scan.halt.load() ? kCsvFilterRunFailed : kCsvFilterRunStopped;
        return;
      }
    }
    const int64_t brk = LargeFile_Buffer::FindLineBreak(text, pos, size);
    const char* row = reinterpret_cast<const char*>(text + pos);
    int64_t start = 0, length = 0, quoted = 0;
    if (!CsvLocateFieldBytes(row, brk - pos, delimiter, scan.request->column, &start, &length, &quoted))
      start = length = quoted = 0;
    CsvUnquoteByteRange(row, &start, &length, &quoted);
    const unsigned char* cell = text + pos + start;
    if (quoted && std::memchr(cell, '"', size_t(length))) {
      unescaped.clear();  // a doubled quote is one quote
      for (int64_t i = 0; i < length; ++i) {
        unescaped.push_back(char(cell[i]));
        if (cell[i] == '"' && i + 1 < length && cell[i + 1] == '"') ++i;
      }
      cell = reinterpret_cast<const unsigned char*>(unescaped.data());
      length = int64_t(unescaped.size());
    }
    const int found = MatchCellBytes(regex, handle, cell, length, slice.wide);
    if (found < 0) {
      slice.state = kCsvFilterRunTooComplex;
      scan.halt.store(1);
      return;
    }
    if (found) slice.matches.push_back(int32_t(line));
    slice.lines = line + 1;
    if (brk >= size) break;
    pos = brk + (text[brk] == '\r' && brk + 1 < size && text[brk + 1] == '\n' ? 2 : 1);
  }
  slice.bytesDone.store(slice.end - slice.begin, std::memory_order_relaxed);
}

void RunByteSlice(Scan& scan, ByteSlice& slice, const ByteRegex& regex) {
  RunSliceWith(scan, slice, [&](int64_t handle) {
    bool outOfMemory = false;
    // False when the mapped file was cut short under the run.
    const bool read = Platform_Files::GuardedMappedRead([&] {
      try {
        ScanByteSlice(scan, slice, regex, handle);
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
      }
    });
    return read && !outOfMemory;
  });
}

// Answers false when the bytes road does not apply (the caller takes the text road); else the
// outcome's matches are set and its state is the run's.
bool ScanBytes(Scan& scan, CsvFilterScanOutcome& out) {
  const CsvSortSource& source = *scan.source;
  const char16_t delimiter = CsvDelimiterChar(scan.delimiter);
  if (!source.bytes || source.byteCount < 1 || !source.loneCrBreaks || !source.viewToDoc.empty() ||
      delimiter >= 0x80 || delimiter == u'"')
    return false;
  ByteRegex regex;
  if (!regex.Compile(scan.request->pattern, uint32_t(scan.request->flags), false)) return false;
  const unsigned char* text = source.bytes;
  const int64_t size = source.byteCount;
  const int64_t n = std::max<int64_t>(1, source.rowCount);
  const int parts = int(std::clamp<int64_t>(n / kCsvKeyMinSliceRows, 1, kCsvKeyMaxWorkers));
  std::vector<ByteSlice> slices(static_cast<size_t>(parts));
  const bool placed = Platform_Files::GuardedMappedRead([&] {
    for (int k = 0; k < parts; ++k) slices[size_t(k)].begin = LineStartFrom(text, size, size * k / parts);
  });
  if (!placed) return false;
  for (int k = 0; k < parts; ++k) {
    slices[size_t(k)].end = k + 1 < parts ? slices[size_t(k + 1)].begin : size;
    slices[size_t(k)].last = k + 1 == parts;
  }
  std::vector<std::thread> threads;
  for (size_t k = 0; k < slices.size(); ++k) {
    try {
      threads.emplace_back([&scan, &slices, &regex, k] { RunByteSlice(scan, slices[k], regex); });
    } catch (...) {
      RunByteSlice(scan, slices[k], regex);
    }
  }
  for (int polls = 0;; ++polls) {
    bool all = true;
    int64_t bytes = 0;
    for (const ByteSlice& s : slices) {
      all = all && s.finished.load(std::memory_order_acquire);
      bytes += s.bytesDone.load(std::memory_order_relaxed);
    }
    if (scan.control->progress) scan.control->progress(std::min<int64_t>(n, int64_t(double(n) * double(bytes) / double(size))));
    if (all) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(polls < 20 ? 1 : std::max(1, scan.control->pollMs)));
  }
  for (std::thread& t : threads) t.join();
  out.state = kCsvFilterRunDone;
  int64_t lines = 0;
  for (const ByteSlice& s : slices) {
    if (s.state == kCsvFilterRunTooComplex) out.state = kCsvFilterRunTooComplex;
    else if (s.state == kCsvFilterRunFailed && out.state != kCsvFilterRunTooComplex) out.state = kCsvFilterRunFailed;
    else if (s.state == kCsvFilterRunStopped && out.state == kCsvFilterRunDone) out.state = kCsvFilterRunStopped;
    lines += s.lines;
  }
  // Lines that are not the document's (a file changed under its mapping): the text road decides.
  if (out.state == kCsvFilterRunDone && lines != std::max<int64_t>(1, source.lineCount)) return false;
  if (out.state != kCsvFilterRunDone && out.state != kCsvFilterRunStopped) return true;
  size_t total = 0;
  for (const ByteSlice& s : slices) total += s.matches.size();
  out.viewToDoc.reserve(total);
  int64_t first = 0;
  for (ByteSlice& s : slices) {
    for (int32_t line : s.matches)
      if (first + line < n) out.viewToDoc.push_back(int32_t(first + line));
    first += s.lines;
    std::vector<int32_t>().swap(s.matches);
  }
  return true;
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

// A complete run gets its document-to-view map (m lines), filled in parallel.
int64_t FinishScan(CsvFilterScanOutcome& out, int64_t m) {
  if (out.state != kCsvFilterRunDone) return out.state;
  try {
    out.docToView.assign(size_t(m), -1);
  } catch (const std::bad_alloc&) {
    out = CsvFilterScanOutcome{};
    out.state = kCsvFilterRunFailed;
    return out.state;
  }
  const int64_t count = int64_t(out.viewToDoc.size());
  const int parts = count >= 4 * kCsvKeyMinSliceRows ? kCsvKeyMaxWorkers : 1;
  RunInParallelParts(parts, [&](int k) {
    for (int64_t i = count * k / parts, end = count * (k + 1) / parts; i < end; ++i) {
      const int32_t d = out.viewToDoc[size_t(i)];
      if (d >= 0 && d < m) out.docToView[size_t(d)] = int32_t(i);
    }
  });
  return out.state;
}

}  // namespace

int64_t RunCsvFilterScan(const CsvSortSource& source, const CsvFilterScanRequest& request,
                         const CsvFilterScanControl& control, CsvFilterScanOutcome& out) {
  out = CsvFilterScanOutcome{};
  out.state = kCsvFilterRunFailed;
  if ((!source.table && !source.bytes) || request.pattern.empty()) return out.state;
  const int64_t n = std::max<int64_t>(1, source.rowCount);
  const int64_t m = std::max<int64_t>(1, source.lineCount);
  Scan scan;
  scan.source = &source;
  scan.request = &request;
  scan.control = &control;
  scan.delimiter = source.delimiter.empty() ? std::u16string(u",") : source.delimiter;

  bool bytesRoad = false;
  try {
    bytesRoad = ScanBytes(scan, out);
  } catch (const std::bad_alloc&) {
    out = CsvFilterScanOutcome{};
    out.state = kCsvFilterRunFailed;
    return out.state;
  }
  if (bytesRoad) return FinishScan(out, m);
  out = CsvFilterScanOutcome{};
  out.state = kCsvFilterRunFailed;
  if (!source.table) return out.state;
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
  } catch (const std::bad_alloc&) {
    out = CsvFilterScanOutcome{};
    out.state = kCsvFilterRunFailed;
    return out.state;
  }
  return FinishScan(out, m);
}
