// The scan of one chunk of a log (see log_report_scan.h).
#include "logs/report/log_report_scan.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/buffer/line_feed_scan.h"
#include "core/text/text_utf.h"
#include "logs/log_levels.h"
#include "logs/report/log_report_line_memo.h"
#include "platform/os/files/fd_io.h"
#include "tabular/fields/csv_fields.h"

namespace LogReportScan {

namespace {

// The bytes of one line longer than the window: the first kLineViewBytes kept (what the scan looks
// at), the rest only counted.
struct LongLine {
  std::string head;
  int64_t length = 0;
  unsigned char last = 0;
  void Add(const char* p, int64_t n) {
    if (n <= 0) return;
    const int64_t keep = std::min<int64_t>(n, kLineViewBytes - int64_t(head.size()));
    if (keep > 0) head.append(p, size_t(keep));
    length += n;
    last = static_cast<unsigned char>(p[n - 1]);
  }
};

// Calls fn(line, length) for every line of the range as read through a window: LF ends a line, a
// CR before it is left out; an unterminated last piece counts when the range is final and it holds
// a byte. A line longer than the window comes from a LongLine (its first kLineViewBytes, its whole
// length). fn answers false to stop. The bytes of the lines handed out stay where they are until
// `moving()` is called (also once at the end). False when the range could not be read whole.
// The system copies a read fastest when its destination sits at the same place within a page
// as the file offset it reads from, so each read lands at that place in the window: the bytes
// kept from the last read (the unfinished line) go right before it.
constexpr int64_t kPage = 4096;

template <class Fn, class Moving>
bool ForEachLine(const ChunkRange& r, Fn&& fn, Moving&& moving) {
  const int64_t cap = std::max<int64_t>(2, r.windowBytes);
  // The padding keeps the bytes after every line readable for the template's block reads; the
  // pages before the window's data give room to align it.
  std::string own;
  std::string& window = r.buffer ? *r.buffer : own;
  const size_t bytes = size_t(cap + 2 * kPage) + kLogTemplateLinePadding;
  if (window.size() < bytes) window.assign(bytes, '\0');
  char* const base = window.data() + (kPage - int64_t(reinterpret_cast<uintptr_t>(window.data()) % kPage)) % kPage;
  char* buf = base;
  struct Ending {  // the window's bytes go with it
    Moving& moving;
    ~Ending() { moving(); }
  } ending{moving};
  LongLine longLine;
  bool inLong = false;
  int64_t have = 0, pos = 0, fileAt = r.from;
  auto deliver = [&](const char* p, int64_t n) {  // the line's bytes before its LF (or the end)
    if (!inLong) {
      if (n >= 1 && p[n - 1] == '\r') --n;
      return fn(reinterpret_cast<const unsigned char*>(p), n);
    }
    longLine.Add(p, n);
    longLine.head.append(kLogTemplateLinePadding, '\0');  // what the window's padding is to its lines
    int64_t length = longLine.length;
    if (length >= 1 && longLine.last == '\r') --length;
    const bool go = fn(reinterpret_cast<const unsigned char*>(longLine.head.data()), length);
    moving();
    longLine = LongLine();
    inLong = false;
    return go;
  };
  // The line feeds of each window's bytes, 64 a round, each line handed out as its LF is met
  // (no list of them to write and read back).
  for (;;) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(buf);
    int64_t at = pos;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    for (; at + 64 <= have; at += 64)
      for (uint64_t mask = LargeFile_Buffer::LineFeedMask64(bytes + at, lf); mask; mask &= mask - 1) {
        const int64_t next = at + __builtin_ctzll(mask) + 1;
        if (!deliver(buf + pos, next - 1 - pos)) return true;
        pos = next;
      }
#endif
    for (; at < have; ++at)
      if (bytes[at] == '\n') {
        if (!deliver(buf + pos, at - pos)) return true;
        pos = at + 1;
      }
    if (fileAt >= r.to) {
      // A range that is not final ends right after an LF: nothing is left.
      if (r.final && (have > pos || inLong)) deliver(buf + pos, have - pos);
      return true;
    }
    // The unfinished line moves to the front of the window, or, once it fills the window, aside.
    moving();
    int64_t rest = have - pos;
    if (inLong || rest == cap) {
      longLine.Add(buf + pos, rest);
      inLong = true;
      rest = 0;
    }
    char* const to = base + ((fileAt - rest) % kPage + kPage) % kPage;
    if (rest > 0 && to != buf + pos) std::memmove(to, buf + pos, size_t(rest));
    buf = to;
    have = rest;
    pos = 0;
    const int64_t want = std::min(cap - have, r.to - fileAt);
    if (Platform_Files::PreadUpTo(r.fd, buf + have, size_t(want), off_t(fileAt)) != want) return false;
    fileAt += want;
    have += want;
  }
}

std::string_view View(const unsigned char* line, int64_t length) {
  return {reinterpret_cast<const char*>(line), size_t(length < kLineViewBytes ? length : kLineViewBytes)};
}

std::string_view SampleOf(std::string_view line) { return line.substr(0, kSampleBytes); }

// A sample of the open window, copied only when the window is kept or the line's bytes move: a
// log whose every line starts a second of its own copies nearly none.
struct PendingSample {
  std::string_view bytes;
  bool pending = false;
  void Take(std::string_view line) {
    bytes = SampleOf(line);
    pending = true;
  }
  void Keep(std::string& to) {
    if (pending) to.assign(bytes.data(), bytes.size());
    pending = false;
  }
};

bool IsError(int level) { return level == kReportFatal || level == kReportError; }

struct Scanner {
  const Params& params;
  Chunk& out;
  Window current;
  PendingSample sample, errorSample;  // of `current`
  LogTemplateBuffer key;
  LogReportLineMemo memo;
  // Once a trim left topGaps gaps, a later gap no larger than the smallest of them can never be
  // kept (those before it win the ties): it is not added. -1 until then.
  int64_t gapFloor = -1;
  std::u16string decoded;
  std::vector<std::u16string> fields;

  void OpenWindow(int64_t second, int64_t line, int level, std::string_view bytes) {
    current.second = second;
    current.firstLine = current.lastLine = line;
    current.count = 1;
    current.errors = IsError(level) ? 1 : 0;
    current.dominant = level <= kReportWarn ? level : kReportInfo;
    sample.Take(bytes);
    current.firstError = IsError(level) ? level : -1;
    errorSample.pending = false;
    if (IsError(level)) errorSample.Take(bytes);
    else current.firstErrorSample.clear();
  }

  // The open window's samples into its texts, before the bytes they were taken from move.
  void KeepSamples() {
    sample.Keep(current.sample);
    errorSample.Keep(current.firstErrorSample);
  }

  // The window that closes goes to the chunk's records, or is dropped; the next OpenWindow sets
  // every field again (a dropped window's text buffers serve the next one).
  void CloseWindow() {
    if (out.windows == 1) {
      KeepSamples();
      out.head = std::move(current);
    } else if (current.count >= 2) {
      KeepSamples();
      out.middle.push_back(std::move(current));
      TrimLargest(out.middle, params.topSpikes, [](const Window& w) { return w.count; });
    }
  }

  void Timestamped(int64_t ms, int64_t kind, int64_t line, int level, std::string_view bytes) {
    if (out.firstMs == 0) {
      out.firstMs = ms;
      out.firstLine = line;
      out.firstKind = kind;
    }
    if (out.lastMs >= 1 && ms > out.lastMs && ms - out.lastMs >= params.minGapMs && ms - out.lastMs > gapFloor) {
      out.gaps.push_back({line, ms - out.lastMs, out.lastMs, ms});
      if (out.gaps.size() > 2 * params.topGaps) {
        TrimLargest(out.gaps, params.topGaps, [](const Gap& g) { return g.deltaMs; });
        gapFloor = out.gaps.back().deltaMs;
      }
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
          errorSample.Take(bytes);
        }
        if (current.dominant == kReportInfo || current.dominant == kReportWarn) {
          current.dominant = level;
          sample.Take(bytes);
        }
      }
      return;
    }
    if (out.windows >= 1) CloseWindow();
    ++out.windows;
    OpenWindow(second, line, level, bytes);
  }

  // The memo pays where lines repeat their shapes: after a trial of lines of which few were
  // found in it, it rests for a longer stretch (twice as long after each such trial in a row, up
  // to eight times), then is tried again.
  static constexpr int64_t kMemoTrial = 1024, kMemoFound = kMemoTrial / 4, kMemoRest = 15 * kMemoTrial;
  int64_t memoTried = 0, memoFound = 0, memoRest = 0, memoMisses = 0;
  void CountMemo(bool on, bool found) {
    if (!on) {
      --memoRest;
      return;
    }
    memoFound += found;
    if (++memoTried < kMemoTrial) return;
    if (memoFound < kMemoFound) {
      memoRest = kMemoRest << std::min<int64_t>(memoMisses, 3);
      ++memoMisses;
    } else {
      memoMisses = 0;
    }
    memoTried = memoFound = 0;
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
    // A line shaped like one seen lately has its level and key (see log_report_line_memo.h).
    LogReportLineMemo::Known known;
    const bool memoOn = memoRest == 0;
    const bool shaped = memoOn && memo.Find(bytes, &known);
    if (!shaped) known.flag = ClassifyLogLevelBytes(bytes);
    const int level = ReportLevelOfFlag(known.flag);
    ++out.levels[level];

    int64_t ms = 0, kind = 0;
    if (params.timeCol >= 1) {
      decoded = Utf8ToUtf16(bytes);
      CsvSplitLine(decoded, u",", fields);
      if (int64_t(fields.size()) >= params.timeCol)
        ParseLineTimestampOn(fields[size_t(params.timeCol - 1)], params.today, &ms, &kind);
    } else if (shaped) {
      ParseLineTimestampShaped(bytes, params.today, known.stamp, &ms, &kind);
    } else {
      ParseLineTimestampBytes(bytes, params.today, &ms, &kind, false, &known.stamp);
    }
    if (ms >= 1) Timestamped(ms, kind, line, level, bytes);

    // A kept line's tag is the table's entry its key was counted under: the table only grows
    // while the chunk counts its templates, and the memo keeps no key once it has stopped.
    const bool keyed = out.templatesScanned;
    if (keyed && shaped && known.keyed) {
      out.templates.CountEntry(known.tag);
    } else if (keyed) {
      known.key = LogTemplateKeyOfLine(bytes, key, true);
      known.tag = out.templates.Count(known.key);
      known.keyed = true;
      if (memoOn) memo.Keep(bytes, known);
    } else if (memoOn && !shaped) {
      memo.Keep(bytes, known);
    }
    CountMemo(memoOn, shaped);
    if (keyed) {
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

namespace {

// The report's level by a flag's bits (a flag is 0 or one bit of the six).
constexpr std::array<int8_t, 64> LevelsByFlag() {
  std::array<int8_t, 64> levels{};
  for (auto& level : levels) level = kReportUnknown;
  levels[kLevelFatal] = kReportFatal;
  levels[kLevelError] = kReportError;
  levels[kLevelWarn] = kReportWarn;
  levels[kLevelInfo] = kReportInfo;
  levels[kLevelDebug] = kReportDebug;
  levels[kLevelTrace] = kReportTrace;
  return levels;
}
constexpr std::array<int8_t, 64> kLevelsByFlag = LevelsByFlag();

}  // namespace

int ReportLevelOfFlag(int64_t flag) { return uint64_t(flag) < 64 ? kLevelsByFlag[size_t(flag)] : int(kReportUnknown); }

bool ScanChunk(const Params& params, const ChunkRange& range, Chunk& out) {
  Scanner scanner{params, out, {}, {}, {}, {}, {}, -1, {}, {}};
  out.templatesScanned = scanner.TemplatesWanted();
  const bool read = ForEachLine(
      range, [&](const unsigned char* p, int64_t length) { return scanner.Line(p, length); },
      [&] { scanner.KeepSamples(); });
  if (!read || out.canceled) return read;
  if (out.windows == 1) out.head = std::move(scanner.current);
  else if (out.windows >= 2) out.tail = std::move(scanner.current);
  return true;
}

bool CountTemplates(const ChunkRange& range, LogTemplateTable& table) {
  LogTemplateBuffer key;
  return ForEachLine(
      range,
      [&](const unsigned char* p, int64_t length) {
        if (table.Closed()) return false;
        table.Count(LogTemplateKeyOfLine(View(p, length), key, true));
        return true;
      },
      [] {});
}

}  // namespace LogReportScan
