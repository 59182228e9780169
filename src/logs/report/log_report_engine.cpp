// RunLogReport: opening the log, cutting it into chunks, scanning them on worker threads and
// merging them in file order (see log_report.h and log_report_scan.h).
//
// The merge, chunk by chunk in file order, given what the chunks before have settled:
//   counts, lines, bytes   added;
//   format, start          from the first chunk that holds a timestamp;
//   end                    from the last such chunk;
//   gaps                   the gap from the last timestamp before the chunk to its first one,
//                          then the chunk's own gaps (line numbers moved by the lines before);
//   windows                the one window left open joins the chunk's first window when both hold
//                          the same second, else it closes; a chunk with two windows or more
//                          closes it, hands over its closed middle windows and leaves its last
//                          window open; the window open at the end closes;
//   templates              added while the merged table stays below its cap; the chunk in which
//                          it reaches the cap is counted again line by line onto the merged table
//                          (a chunk's own counts cannot tell which of its lines came before the
//                          5000th template), and every later chunk is left out.
// Every list keeps its largest items with ties in file order, so trimming the chunks' lists
// first loses nothing the ordered pass would keep.
#include "logs/report/log_report.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "logs/report/log_report_scan.h"
#include "logs/report/log_report_writers.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/regular_open.h"
#include "tabular/buf_line_reader.h"
#include "platform/os/process/thread_priority.h"

using LogReportScan::Chunk;
using LogReportScan::Gap;
using LogReportScan::Window;

namespace {

constexpr int64_t kDefaultChunkBytes = int64_t(8) << 20;
// Each scanning thread holds a chunk's template table (up to about 1 MiB) and chunks wait for the
// merge at most one more than there are threads, so the thread count bounds the memory the report
// takes; eight already scan faster than the disk cache hands a log out to one reader.
constexpr int64_t kMaxThreads = 8;

struct Limits {
  size_t topGaps, topSpikes, topTemplates;
  int64_t minGapMs;
};

// Everything merged so far. Line numbers are global.
struct Merged {
  Limits limits;
  int64_t lines = 0, bytes = 0;
  int64_t levels[kReportLevels] = {};
  int64_t kind = 0, startMs = 0, endMs = 0;
  std::vector<Gap> gaps;
  bool windowOpen = false;
  Window open;
  std::vector<Window> spikes;
  LogTemplateTable templates;
  int64_t templatesClosedAt = INT64_MAX;  // chunk number in which the table reached its cap

  void CloseOpen() {
    if (windowOpen && open.count >= 2) {
      spikes.push_back(std::move(open));
      LogReportScan::TrimLargest(spikes, limits.topSpikes, [](const Window& w) { return w.count; });
    }
    windowOpen = false;
    open = Window();
  }

  static Window Moved(Window w, int64_t offset) {
    w.firstLine += offset;
    w.lastLine += offset;
    return w;
  }

  // The open window followed by the same second's first window of the next chunk.
  void JoinOpen(const Window& next, int64_t offset) {
    open.count += next.count;
    open.errors += next.errors;
    open.lastLine = next.lastLine + offset;
    if (next.firstError >= 0) {
      if ((open.dominant == kReportInfo || open.dominant == kReportWarn)) {
        open.dominant = next.firstError;
        open.sample = next.firstErrorSample;
      }
      if (open.firstError < 0) {
        open.firstError = next.firstError;
        open.firstErrorSample = next.firstErrorSample;
      }
    }
  }

  // False when the chunk had to be read again and could not be.
  bool AddTemplates(const Chunk& c, int64_t number, const LogReportScan::ChunkRange& range) {
    if (templates.Closed()) return true;
    size_t fresh = 0;
    if (c.templatesScanned)
      for (const auto& entry : c.templates.entries) fresh += !templates.Holds(LogTemplateTable::Text(entry));
    if (c.templatesScanned && templates.Size() + fresh < kLogTemplateCap) {
      for (const auto& entry : c.templates.entries) templates.Add(LogTemplateTable::Text(entry), entry.count);
    } else if (!LogReportScan::CountTemplates(range, templates)) {
      return false;
    }
    if (templates.Closed()) templatesClosedAt = number;
    return true;
  }

  bool Add(Chunk& c, int64_t number, const LogReportScan::ChunkRange& range) {
    const int64_t offset = lines;
    if (!AddTemplates(c, number, range)) return false;
    lines += c.lines;
    bytes += c.bytes;
    for (int k = 0; k < kReportLevels; ++k) levels[k] += c.levels[k];
    if (c.firstMs >= 1) {
      if (kind == 0) kind = c.firstKind;
      if (startMs == 0) startMs = c.firstMs;
      if (endMs >= 1 && c.firstMs > endMs && c.firstMs - endMs >= limits.minGapMs)
        gaps.push_back({offset + c.firstLine, c.firstMs - endMs, endMs, c.firstMs});
      for (Gap g : c.gaps) {
        g.endLine += offset;
        gaps.push_back(g);
      }
      LogReportScan::TrimLargest(gaps, limits.topGaps, [](const Gap& g) { return g.deltaMs; });
      endMs = c.lastMs;
    }
    if (c.windows >= 1) {
      if (windowOpen && open.second == c.head.second) {
        JoinOpen(c.head, offset);
      } else {
        CloseOpen();
        open = Moved(std::move(c.head), offset);
        windowOpen = true;
      }
      if (c.windows >= 2) {
        CloseOpen();
        for (Window& w : c.middle) spikes.push_back(Moved(std::move(w), offset));
        LogReportScan::TrimLargest(spikes, limits.topSpikes, [](const Window& w) { return w.count; });
        open = Moved(std::move(c.tail), offset);
        windowOpen = true;
      }
    }
    return true;
  }
};

// The first 120 characters of a sample's bytes (never half a surrogate pair).
std::u16string SampleText(const std::string& bytes) {
  std::u16string text = Utf8ToUtf16(bytes);
  if (text.size() > 120) {
    size_t cut = 120;
    if (IsHighSurrogate(text[cut - 1]) && IsLowSurrogate(text[cut])) --cut;
    text.resize(cut);
  }
  return text;
}

void ResetResult(LogReportResult& r) {
  r = LogReportResult();
  r.format = u"Plain Text / Generic";
}

void Fill(LogReportResult& r, Merged& m) {
  r.totalLines = m.lines;
  r.totalBytes = m.bytes;
  r.fileSizeMb = double(m.bytes) / 1048576.0;
  for (int k = 0; k < kReportLevels; ++k) r.levelCounts[k] = m.levels[k];
  if (m.kind >= 1 && TimestampFormatName(m.kind) != u"Unknown") r.format = TimestampFormatName(m.kind);
  r.startMs = m.startMs;
  r.endMs = m.endMs;
  r.durationMs = m.startMs >= 1 && m.endMs >= m.startMs ? m.endMs - m.startMs : 0;
  if (m.startMs >= 1) r.start = LogReportTimeText(m.startMs);
  if (m.endMs >= 1) r.end = LogReportTimeText(m.endMs);

  LogReportScan::TrimLargest(m.gaps, m.limits.topGaps, [](const Gap& g) { return g.deltaMs; }, true);
  for (const Gap& g : m.gaps)
    r.gaps.push_back({g.endLine - 1, g.endLine, g.deltaMs, LogReportTimeText(g.fromMs), LogReportTimeText(g.toMs)});

  m.CloseOpen();
  LogReportScan::TrimLargest(m.spikes, m.limits.topSpikes, [](const Window& w) { return w.count; }, true);
  static const char16_t* const kDominant[] = {u"FATAL", u"ERROR", u"WARN", u"INFO"};
  for (const Window& w : m.spikes) {
    LogReportSpikeItem s;
    s.StartLine = w.firstLine;
    s.EndLine = w.lastLine;
    s.EpochSec = w.second;
    s.MsgCount = w.count;
    s.ErrorCount = w.errors;
    s.RatePerSec = double(w.count);
    s.WindowStartStr = LogReportTimeText(w.second * 1000);
    s.WindowEndStr = LogReportTimeText(w.second * 1000 + 999);
    s.DominantLevel = kDominant[w.dominant];
    s.SampleMessage = SampleText(w.sample);
    r.spikes.push_back(std::move(s));
  }

  std::vector<const LogTemplateTable::Entry*> repeated;
  for (const auto& entry : m.templates.entries)
    if (entry.count >= 2) repeated.push_back(&entry);
  LogReportScan::TrimLargest(repeated, m.limits.topTemplates, [](const auto* e) { return e->count; }, true);
  for (const auto* entry : repeated)
    r.templates.push_back({entry->count, Utf8ToUtf16(LogTemplateKeyText(LogTemplateTable::Text(*entry)))});
}

// What the workers share with the merging (calling) thread.
struct Run {
  int fd = -1;
  int64_t windowBytes = LogReportScan::kWindowBytes;
  std::vector<int64_t> starts;  // chunk i is [starts[i], starts[i + 1])
  LogReportScan::Params params;
  std::atomic<int64_t> templatesClosedAt{INT64_MAX};
  std::atomic<int64_t> next{0};
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::unique_ptr<Chunk>> done;  // under mutex
  std::vector<bool> faulted;                 // under mutex
  int64_t merged = 0;                        // under mutex
  int64_t ahead = 0;                         // chunks a worker may run ahead of the merge
  bool stop = false;                         // under mutex

  int64_t Count() const { return int64_t(starts.size()) - 1; }

  LogReportScan::ChunkRange Range(int64_t i) const {
    return {fd, starts[size_t(i)], starts[size_t(i) + 1], i + 1 == Count(), windowBytes};
  }

  // Scans chunk i through `window` (kept for the caller's next chunk); false when it could not be
  // read.
  bool Scan(int64_t i, Chunk& chunk, int64_t lineOffset, std::string& window) {
    LogReportScan::Params p = params;
    p.chunkNumber = i;
    p.templatesClosedAt = &templatesClosedAt;
    p.lineOffset = lineOffset;
    LogReportScan::ChunkRange range = Range(i);
    range.buffer = &window;
    return LogReportScan::ScanChunk(p, range, chunk);
  }

  void Worker() {
    std::string window;
    for (;;) {
      const int64_t i = next.fetch_add(1);
      if (i >= Count()) return;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stop || i < merged + ahead; });
        if (stop) return;
      }
      auto chunk = std::make_unique<Chunk>();
      const bool ok = Scan(i, *chunk, 0, window);
      std::lock_guard<std::mutex> lock(mutex);
      done[size_t(i)] = std::move(chunk);
      faulted[size_t(i)] = !ok;
      changed.notify_all();
    }
  }
};

// Chunk starts: every chunkBytes, moved to the start of the next line (read in small pieces).
std::vector<int64_t> ChunkStarts(int fd, int64_t size, int64_t chunkBytes, bool* ok) {
  std::vector<int64_t> starts{FileUtf8MarkLength(fd)};  // a mark is not part of the first line
  char piece[16384];
  *ok = true;
  int64_t at = chunkBytes;
  while (at < size) {
    const long long got = Platform_Files::PreadUpTo(fd, piece, size_t(std::min<int64_t>(sizeof piece, size - at)), off_t(at));
    if (got <= 0) {
      *ok = false;
      break;
    }
    const void* lf = std::memchr(piece, '\n', size_t(got));
    if (!lf) {
      at += got;  // a long line: look further
      continue;
    }
    const int64_t s = at + (static_cast<const char*>(lf) - piece) + 1;
    if (s >= size) break;
    starts.push_back(s);
    at = std::max(s, at + chunkBytes);
  }
  starts.push_back(size);
  return starts;
}

// No more threads than the cores the process may run on: more would only take turns on them,
// each turn finding the caches full of another's window and tables.
int64_t ThreadCount(int64_t chunks) {
  int64_t t = G_LogReportTuning.threads;
  if (t <= 0) t = std::min<int64_t>(kMaxThreads, Platform_Threads::UsableProcessorCount());
  return std::max<int64_t>(1, std::min(t, chunks));
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int Fail(LogReportResult& r, int64_t code, const std::string& message, int64_t started) {
  r.exitCode = code;
  r.errorMessage = Utf8ToUtf16(message);
  r.elapsedMs = NowMs() - started;
  return 0;
}

}  // namespace

std::u16string LogReportTimeText(int64_t ms) {
  int64_t secs = ms / 1000, rest = ms % 1000;
  if (rest < 0) {
    rest += 1000;
    --secs;
  }
  int64_t days = secs / 86400, inDay = secs % 86400;
  if (inDay < 0) {
    inDay += 86400;
    --days;
  }
  const CivilDate d = CivilFromDays(days);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year, d.month, d.day, int(inDay / 3600),
                int(inDay / 60 % 60), int(inDay % 60), int(rest));
  return AsciiToUtf16(text);
}

int RunLogReport(const LogReportRequest* request, LogReportProgressFn progress, const std::atomic<int>* cancel,
                 LogReportResult* result, void* user) {
  if (!request || !result) return 0;
  const int64_t started = NowMs();
  LogReportResult& r = *result;
  ResetResult(r);
  const std::string& path = request->inPath;
  const std::string refusal = InputFileRefusal(path, "Input file not found: " + path);
  if (!refusal.empty()) return Fail(r, 1, refusal, started);
  int fd = Platform_Files::OpenRegularForRead(path);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    return Fail(r, 1, "Failed to open input file: " + path, started);
  }
  // The pieces below are cut and scanned as bytes: UTF-16 text is read from its UTF-8 copy.
  if (const int copy = OpenUtf8CopyOfUtf16Text(fd); copy != -1) {
    ::close(fd);
    fd = copy;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      if (fd >= 0) ::close(fd);
      return Fail(r, 1, "Failed to read input file: " + path, started);
    }
  }
  const int64_t size = int64_t(st.st_size);
  CompileLogTimestampRegexes();

  Merged m;
  m.limits.topGaps = size_t(request->topGaps < 1 ? 10 : request->topGaps);
  m.limits.topSpikes = size_t(request->topSpikes < 1 ? 10 : request->topSpikes);
  m.limits.topTemplates = size_t(request->topTemplates < 1 ? 10 : request->topTemplates);
  m.limits.minGapMs = request->minGapMs < 1 ? 1000 : request->minGapMs;

  Run run;
  run.fd = fd;
  if (G_LogReportTuning.windowBytes > 0) run.windowBytes = G_LogReportTuning.windowBytes;
  run.params.timeCol = request->timeCol;
  run.params.topGaps = m.limits.topGaps;
  run.params.topSpikes = m.limits.topSpikes;
  run.params.minGapMs = m.limits.minGapMs;
  run.params.today = G_TimestampToday();
  run.params.cancel = cancel;
  bool ok = true;
  const int64_t chunkBytes = G_LogReportTuning.chunkBytes > 0 ? G_LogReportTuning.chunkBytes : kDefaultChunkBytes;
  run.starts = size > 0 ? ChunkStarts(fd, size, chunkBytes, &ok) : std::vector<int64_t>{0, 0};
  const int64_t chunks = run.Count();
  const int64_t threads = ok && size > 0 ? ThreadCount(chunks) : 1;
  run.done.resize(size_t(chunks));
  run.faulted.assign(size_t(chunks), false);
  run.ahead = threads + 1;

  std::vector<std::thread> workers;
  if (threads >= 2)
    for (int64_t t = 0; t < threads; ++t) workers.emplace_back([&run] { run.Worker(); });

  const int64_t fileSize = std::max<int64_t>(1, size);
  bool canceled = false;
  std::string window;  // of the ordered pass
  for (int64_t i = 0; ok && !canceled && i < chunks && size > 0; ++i) {
    std::unique_ptr<Chunk> chunk;
    if (threads >= 2) {
      std::unique_lock<std::mutex> lock(run.mutex);
      run.changed.wait(lock, [&] { return run.done[size_t(i)] != nullptr; });
      chunk = std::move(run.done[size_t(i)]);
      ok = !run.faulted[size_t(i)];
    } else {
      chunk = std::make_unique<Chunk>();
      ok = run.Scan(i, *chunk, m.lines, window);
    }
    canceled = chunk->canceled || (cancel && cancel->load(std::memory_order_relaxed) && chunk->lines >= 4096);
    if (ok && !canceled) {
      ok = m.Add(*chunk, i, run.Range(i));
      run.templatesClosedAt.store(m.templatesClosedAt, std::memory_order_relaxed);
    }
    {
      std::lock_guard<std::mutex> lock(run.mutex);
      run.merged = i + 1;
      if (!ok || canceled) run.stop = true;
      run.changed.notify_all();
    }
    if (progress && ok && !canceled)
      progress(std::min<int64_t>(100, int64_t(double(m.bytes) * 100.0 / double(fileSize))), m.lines, m.bytes, user);
  }
  {
    std::lock_guard<std::mutex> lock(run.mutex);
    run.stop = true;
    run.changed.notify_all();
  }
  for (auto& w : workers) w.join();
  ::close(fd);

  if (!ok) return Fail(r, 1, "Failed to read input file: " + path, started);
  if (canceled) {
    r.canceled = 1;
    r.exitCode = 130;
    r.errorMessage = u"Log report operation canceled by user";
    r.elapsedMs = NowMs() - started;
    return 0;
  }
  Fill(r, m);
  r.elapsedMs = NowMs() - started;
  r.success = 1;
  r.text = LogReport_ToText(&r);
  r.json = LogReport_ToJson(&r);
  r.markdown = LogReport_ToMarkdown(&r);
  r.html = LogReport_ToHtml(&r);
  return 1;
}
