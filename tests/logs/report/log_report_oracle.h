// The log analysis as the plain single ordered pass it is defined as: the whole file in memory,
// one line after the other, every line decoded and read through the UTF-16 helpers. The engine's
// chunked, multi-threaded, byte-level road must give exactly this result.
#pragma once

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/text/timestamps/log_timestamps.h"
#include "core/text/text_utf.h"
#include "logs/log_levels.h"
#include "logs/report/log_report.h"
#include "tabular/fields/csv_fields.h"

namespace LogReportOracle {

// Builds the expected report by carrying a little state from line to line: the previous timestamp,
// the open one-second window and the table of message templates. Run counts each line's level,
// reads its time, feeds the gap, spike and template lists, and ranks them with SortTrim at the
// end. File order matters throughout, since times may go backwards and equal items keep the order
// in which they were met.
inline int LevelOf(int64_t flag) {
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

// Puts the largest key first and leaves equal keys in their order. An item cut here already has
// `keep` items ahead of it, so trimming a running list early gives the same final list as one sort
// at the end.
template <class T, class Key>
void SortTrim(std::vector<T>& v, size_t keep, Key key) {
  std::stable_sort(v.begin(), v.end(), [&](const T& a, const T& b) { return key(a) > key(b); });
  if (v.size() > keep) v.resize(keep);
}

// Counts UTF-16 units. If units 119 and 120 form a surrogate pair, the cut moves back to 119 so
// that no half pair is left.
inline std::u16string First120(const std::u16string& line) {
  size_t cut = std::min<size_t>(120, line.size());
  if (cut == 120 && line.size() > 120 && IsHighSurrogate(line[119]) && IsLowSurrogate(line[120])) --cut;
  return line.substr(0, cut);
}

// Fills the lists and counts of `r` (not the renderings) from the bytes of a log.
inline void Run(const std::string& data, const LogReportRequest& q, CivilDate today, LogReportResult& r) {
  r = LogReportResult();
  r.format = u"Plain Text / Generic";
  const size_t topGaps = q.topGaps < 1 ? 10 : size_t(q.topGaps);
  const size_t topSpikes = q.topSpikes < 1 ? 10 : size_t(q.topSpikes);
  const size_t topTemplates = q.topTemplates < 1 ? 10 : size_t(q.topTemplates);
  const int64_t minGap = q.minGapMs < 1 ? 1000 : q.minGapMs;
  int64_t kind = 0, prev = 0, second = -1;
  LogReportSpikeItem window;
  std::vector<std::pair<std::u16string, int64_t>> table;
  std::unordered_map<std::u16string, size_t> index;
  // A window with a single line is no spike. The last call skips the trim because the final sort
  // follows anyway.
  auto close = [&](bool trim) {
    if (second >= 0 && window.MsgCount >= 2) {
      r.spikes.push_back(window);
      if (trim && r.spikes.size() > 2 * topSpikes) SortTrim(r.spikes, topSpikes, [](auto& s) { return s.MsgCount; });
    }
  };
  size_t at = 0;
  while (at < data.size()) {
    size_t lf = data.find('\n', at);
    size_t end = lf == std::string::npos ? data.size() : lf;
    size_t len = end - at;
    if (len && data[at + len - 1] == '\r') --len;
    const int64_t line = ++r.totalLines;
    // Each line counts as its length plus two, whatever its real ending: "a\nb" gives 6.
    r.totalBytes += int64_t(len) + 2;
    const std::u16string text = Utf8ToUtf16(std::string_view(data).substr(at, std::min<size_t>(len, 4u << 20)));
    at = lf == std::string::npos ? data.size() : lf + 1;

    const int level = LevelOf(ClassifyLogLevel(text));
    ++r.levelCounts[level];
    const bool error = level == kReportFatal || level == kReportError;
    int64_t ms = 0, k = 0;
    if (q.timeCol >= 1) {
      std::vector<std::u16string> fields;
      // Columns count from 1. A row with too few fields leaves ms at 0 and is treated as untimed,
      // but its level and template still count.
      CsvSplitLine(text, u",", fields);
      if (int64_t(fields.size()) >= q.timeCol) ParseLineTimestampOn(fields[size_t(q.timeCol - 1)], today, &ms, &k);
    } else {
      ParseLineTimestampOn(text, today, &ms, &k);
    }
    if (ms >= 1) {
      if (!kind) kind = k;
      if (!r.startMs) r.startMs = ms;
      r.endMs = ms;
      if (prev >= 1 && ms > prev && ms - prev >= minGap) {
        r.gaps.push_back({line - 1, line, ms - prev, LogReportTimeText(prev), LogReportTimeText(ms)});
        if (r.gaps.size() > 2 * topGaps) SortTrim(r.gaps, topGaps, [](auto& g) { return g.DeltaMs; });
      }
      // Also set when time goes backwards, so the next gap is measured from the earlier time.
      prev = ms;
      const int64_t s = ms / 1000;
      if (s == second) {
        ++window.MsgCount;
        window.EndLine = line;
        if (error) {
          ++window.ErrorCount;
          // The first error in a window fixes its level and sample: a FATAL after an ERROR changes
          // neither, and a WARN never replaces INFO.
          if (window.DominantLevel == u"INFO" || window.DominantLevel == u"WARN") {
            window.DominantLevel = level == kReportFatal ? u"FATAL" : u"ERROR";
            window.SampleMessage = First120(text);
          }
        }
      } else {
        // Any other second closes the window, an earlier one too, so a second that returns later
        // gets a new window.
        close(true);
        second = s;
        window = LogReportSpikeItem();
        window.StartLine = window.EndLine = line;
        window.EpochSec = s;
        window.MsgCount = 1;
        window.ErrorCount = error ? 1 : 0;
        window.DominantLevel = level == kReportFatal ? u"FATAL" : level == kReportError ? u"ERROR"
                               : level == kReportWarn ? u"WARN" : u"INFO";
        window.SampleMessage = First120(text);
        window.WindowStartStr = LogReportTimeText(s * 1000);
        window.WindowEndStr = LogReportTimeText(s * 1000 + 999);
      }
    }
    // Once 5000 templates are held, counting stops for the known ones as well.
    if (table.size() < 5000) {
      const std::u16string t = LogReport_MessageBody(text);
      if (!t.empty()) {
        auto [it, added] = index.try_emplace(t, table.size());
        if (added) table.emplace_back(t, 0);
        ++table[it->second].second;
      }
    }
  }
  close(false);
  for (auto& s : r.spikes) s.RatePerSec = double(s.MsgCount);
  if (kind >= 1 && kind <= 7) r.format = TimestampFormatName(kind);
  // The end is the last time in file order and may lie before the start; the duration is then 0.
  r.durationMs = r.startMs >= 1 && r.endMs >= r.startMs ? r.endMs - r.startMs : 0;
  if (r.startMs) r.start = LogReportTimeText(r.startMs);
  if (r.endMs) r.end = LogReportTimeText(r.endMs);
  r.fileSizeMb = double(r.totalBytes) / 1048576.0;
  SortTrim(r.gaps, topGaps, [](auto& g) { return g.DeltaMs; });
  SortTrim(r.spikes, topSpikes, [](auto& s) { return s.MsgCount; });
  for (auto& [t, n] : table)
    if (n >= 2) r.templates.push_back({n, t});
  SortTrim(r.templates, topTemplates, [](auto& t) { return t.Count; });
  r.success = 1;
}

}  // namespace LogReportOracle
