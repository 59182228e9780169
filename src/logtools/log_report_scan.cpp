// The scan of one chunk of a mapped log (see log_report_scan.h).
#include "logtools/log_report_scan.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "core/text/text_utf.h"
#include "logtools/log_levels.h"
#include "tabular/csv_fields.h"

namespace LogReportScan {

namespace {

// Mapped pages already read are handed back every this many bytes, so that the resident set stays
// small on logs of any size (they are read again from the page cache should a later step need them).
constexpr int64_t kReleaseStep = int64_t(256) << 10;

// Calls fn(line, length) for every line of [begin, end): LF ends a line, a CR before it is left
// out; an unterminated last piece counts when `final` and it holds a byte.
template <class Fn>
void ForEachLine(const unsigned char* begin, const unsigned char* end, bool final, Fn&& fn) {
  const unsigned char* p = begin;
  while (p < end) {
    const void* hit = std::memchr(p, '\n', size_t(end - p));
    const unsigned char* lineEnd = hit ? static_cast<const unsigned char*>(hit) : end;
    if (!hit && !final) break;
    int64_t length = lineEnd - p;
    if (length >= 1 && p[length - 1] == '\r') --length;
    if (!fn(p, length)) return;
    p = hit ? lineEnd + 1 : end;
  }
}

std::string_view View(const unsigned char* line, int64_t length) {
  return {reinterpret_cast<const char*>(line), size_t(length < kLineViewBytes ? length : kLineViewBytes)};
}

void TakeSample(std::string& to, std::string_view line) {
  to.assign(line.data(), line.size() < kSampleBytes ? line.size() : kSampleBytes);
}

bool IsError(int level) { return level == kReportFatal || level == kReportError; }

// Hands mapped pages before `upTo` back to the kernel, one step at a time.
struct PageRelease {
  const unsigned char* from;
  static uintptr_t PageMask() {
    static const uintptr_t mask = uintptr_t(sysconf(_SC_PAGESIZE)) - 1;
    return mask;
  }
  explicit PageRelease(const unsigned char* start)
      : from(reinterpret_cast<const unsigned char*>((reinterpret_cast<uintptr_t>(start) + PageMask()) & ~PageMask())) {}
  void Upto(const unsigned char* p, bool all = false) {
    if (!all && p - from < kReleaseStep) return;
    const auto* to = reinterpret_cast<const unsigned char*>(reinterpret_cast<uintptr_t>(p) & ~PageMask());
    if (to > from) {
      madvise(const_cast<unsigned char*>(from), size_t(to - from), MADV_DONTNEED);
      from = to;
    }
  }
};

struct Scanner {
  const Params& params;
  Chunk& out;
  Window current;
  std::string key;
  std::u16string decoded;
  std::vector<std::u16string> fields;

  void OpenWindow(int64_t second, int64_t line, int level, std::string_view bytes) {
    current.second = second;
    current.firstLine = current.lastLine = line;
    current.count = 1;
    current.errors = IsError(level) ? 1 : 0;
    current.dominant = level <= kReportWarn ? level : kReportInfo;
    TakeSample(current.sample, bytes);
    current.firstError = IsError(level) ? level : -1;
    if (IsError(level)) current.firstErrorSample = current.sample;
    else current.firstErrorSample.clear();
  }

  void CloseWindow() {
    if (out.windows == 1) {
      out.head = std::move(current);
    } else if (current.count >= 2) {
      out.middle.push_back(std::move(current));
      TrimLargest(out.middle, params.topSpikes, [](const Window& w) { return w.count; });
    }
    current = Window();
  }

  void Timestamped(int64_t ms, int64_t kind, int64_t line, int level, std::string_view bytes) {
    if (out.firstMs == 0) {
      out.firstMs = ms;
      out.firstLine = line;
      out.firstKind = kind;
    }
    if (out.lastMs >= 1 && ms > out.lastMs && ms - out.lastMs >= params.minGapMs) {
      out.gaps.push_back({line, ms - out.lastMs, out.lastMs, ms});
      TrimLargest(out.gaps, params.topGaps, [](const Gap& g) { return g.deltaMs; });
    }
    out.lastMs = ms;
    out.lastLine = line;

    const int64_t second = ms / 1000;
    if (out.windows >= 1 && current.second == second) {
      ++current.count;
      current.lastLine = line;
      if (IsError(level)) {
        ++current.errors;
        if (current.firstError < 0) {
          current.firstError = level;
          TakeSample(current.firstErrorSample, bytes);
        }
        if (current.dominant == kReportInfo || current.dominant == kReportWarn) {
          current.dominant = level;
          TakeSample(current.sample, bytes);
        }
      }
      return;
    }
    if (out.windows >= 1) CloseWindow();
    ++out.windows;
    OpenWindow(second, line, level, bytes);
  }

  bool TemplatesWanted() const {
    return !(params.templatesClosedAt &&
             params.templatesClosedAt->load(std::memory_order_relaxed) < params.chunkNumber);
  }

  bool Line(const unsigned char* p, int64_t length) {
    const int64_t line = ++out.lines;
    out.bytes += length + 2;
    if ((params.lineOffset + line) % 4096 == 0) {
      if (params.cancel && params.cancel->load(std::memory_order_relaxed)) {
        out.canceled = true;
        return false;
      }
      if (out.templatesScanned && !TemplatesWanted()) {
        // The merged table is full: this chunk's table would never be read, so it goes now.
        out.templatesScanned = false;
        out.templates = LogTemplateTable();
      }
    }
    const std::string_view bytes = View(p, length);
    const int level = ReportLevelOfFlag(ClassifyLogLevelBytes(bytes));
    ++out.levels[level];

    int64_t ms = 0, kind = 0;
    if (params.timeCol >= 1) {
      decoded = Utf8ToUtf16(bytes);
      CsvSplitLine(decoded, u",", fields);
      if (int64_t(fields.size()) >= params.timeCol)
        ParseLineTimestampOn(fields[size_t(params.timeCol - 1)], params.today, &ms, &kind);
    } else {
      ParseLineTimestampBytes(bytes, params.today, &ms, &kind);
    }
    if (ms >= 1) Timestamped(ms, kind, line, level, bytes);

    if (out.templatesScanned) {
      LogTemplateOfBytes(bytes, key);
      out.templates.Count(key);
      if (out.templates.Closed()) {
        // A chunk whose own table fills up is counted again by the merge, line by line (its counts
        // cannot tell which lines came before the cap): the table would never be read, so it goes.
        out.templatesScanned = false;
        out.templates = LogTemplateTable();
      }
    }
    return true;
  }
};

}  // namespace

int ReportLevelOfFlag(int64_t flag) {
  switch (flag) {
    case kLevelFatal: return kReportFatal;
    case kLevelError: return kReportError;
    case kLevelWarn: return kReportWarn;
    case kLevelInfo: return kReportInfo;
    case kLevelDebug: return kReportDebug;
    case kLevelTrace: return kReportTrace;
    default: return kReportUnknown;
  }
}

void ScanChunk(const Params& params, const unsigned char* begin, const unsigned char* end, bool final, Chunk& out) {
  Scanner scanner{params, out, {}, {}, {}, {}};
  out.templatesScanned = scanner.TemplatesWanted();
  PageRelease release(begin);
  ForEachLine(begin, end, final, [&](const unsigned char* p, int64_t length) {
    release.Upto(p);
    return scanner.Line(p, length);
  });
  release.Upto(end, true);
  if (out.canceled) return;
  if (out.windows == 1) out.head = std::move(scanner.current);
  else if (out.windows >= 2) out.tail = std::move(scanner.current);
}

void CountTemplates(const unsigned char* begin, const unsigned char* end, bool final, LogTemplateTable& table) {
  std::string key;
  PageRelease release(begin);
  ForEachLine(begin, end, final, [&](const unsigned char* p, int64_t length) {
    release.Upto(p);
    if (table.Closed()) return false;
    LogTemplateOfBytes(View(p, length), key);
    table.Count(key);
    return true;
  });
  release.Upto(end, true);
}

}  // namespace LogReportScan
