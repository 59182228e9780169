// The Markdown rendering of a log report (see log_report_writers.h).
//
// Log text lands in table cells, code spans and fenced blocks, so it is fenced and escaped to stay
// inside them: a code span or a fence uses one backquote more than the longest run in its text
// (a fence at least three), a span whose text begins or ends with a backquote gets a blank inside
// each end, and a "|" in a table cell is written "\|". Texts without backquotes and bars come out
// exactly as plain single-backquote spans and three-backquote fences.
#include "logs/report/log_report_writers.h"

#include <algorithm>

#include "core/text/number_text.h"

namespace {

using namespace LogReportValues;

std::u16string N(int64_t v) { return FormatIntU16(v); }

size_t LongestBackquoteRun(std::u16string_view text) {
  size_t longest = 0, run = 0;
  for (char16_t c : text) {
    run = c == u'`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

std::u16string CodeSpan(std::u16string_view text) {
  const std::u16string fence(LongestBackquoteRun(text) + 1, u'`');
  const bool pad = !text.empty() && (text.front() == u'`' || text.back() == u'`');
  std::u16string out = fence;
  if (pad) out += u' ';
  out += text;
  if (pad) out += u' ';
  return out + fence;
}

// A table cell's text with its bars escaped.
std::u16string Cell(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'|') out += u'\\';
    out += c;
  }
  return out;
}

}  // namespace

std::u16string LogReport_ToMarkdown(const LogReportResult* result) {
  if (!result) return {};
  const LogReportResult& r = *result;
  std::u16string m;
  auto line = [&m](std::u16string_view s) {
    m += s;
    m += u'\n';
  };
  line(u"# Quorvex Log Analysis Report");
  line(u"");
  line(u"## Overview");
  line(u"");
  line(u"| Metric | Value |");
  line(u"| :--- | :--- |");
  line(u"| **Detected Format** | " + Cell(CodeSpan(r.format)) + u" |");
  line(u"| **Total Lines** | " + N(r.totalLines) + u" |");
  line(u"| **Total Size** | " + FormatDoubleU16(r.fileSizeMb, 2) + u" MB |");
  if (HasTimeRange(r))
    line(u"| **Time Span** | " + Cell(r.start) + u" &rarr; " + Cell(r.end) + u" (" + Seconds(r.durationMs) + u" s) |");
  else
    line(u"| **Time Span** | *N/A (no timestamps detected)* |");
  line(u"");
  line(u"## Severity Distribution");
  line(u"");
  line(u"| Level | Count | Percentage |");
  line(u"| :--- | ---: | ---: |");
  for (int k = 0; k < kReportLevels; ++k) {
    std::u16string name;
    for (const char* p = kReportLevelNames[k]; *p; ++p) name += char16_t(*p);
    line(u"| **" + name + u"** | " + N(r.levelCounts[k]) + u" | " + Percent(r, k, 2) + u"% |");
  }
  line(u"");
  if (!r.gaps.empty()) {
    line(u"## Detected Time Gaps (&ge; 1.0s)");
    line(u"");
    line(u"| # | Duration | Line Range | Time Window |");
    line(u"| :---: | ---: | :--- | :--- |");
    for (size_t i = 0; i < std::min(r.gaps.size(), kPrintedItems); ++i) {
      const LogReportGapItem& g = r.gaps[i];
      line(u"| " + N(int64_t(i + 1)) + u" | **" + Seconds(g.DeltaMs) + u" s** | Line " + N(g.StartLine) +
           u" &rarr; " + N(g.EndLine) + u" | " + Cell(CodeSpan(g.StartTimeStr)) + u" &rarr; " +
           Cell(CodeSpan(g.EndTimeStr)) + u" |");
    }
    line(u"");
  }
  if (!r.spikes.empty()) {
    line(u"## Frequency Spikes & Burst Windows");
    line(u"");
    line(u"| # | Message Rate | Errors | Dominant Level | Window Start | Sample Message |");
    line(u"| :---: | ---: | ---: | :---: | :--- | :--- |");
    for (size_t i = 0; i < std::min(r.spikes.size(), kPrintedItems); ++i) {
      const LogReportSpikeItem& s = r.spikes[i];
      line(u"| " + N(int64_t(i + 1)) + u" | **" + N(s.MsgCount) + u" msg/s** | " + N(s.ErrorCount) + u" | " +
           Cell(CodeSpan(s.DominantLevel)) + u" | " + Cell(CodeSpan(s.WindowStartStr)) + u" | " +
           Cell(CodeSpan(LogReport_JsonEscape(s.SampleMessage))) + u" |");
    }
    line(u"");
  }
  if (!r.templates.empty()) {
    line(u"## Top Repeating Message Patterns");
    line(u"");
    for (size_t i = 0; i < std::min(r.templates.size(), kPrintedItems); ++i) {
      const LogReportTemplateItem& t = r.templates[i];
      const std::u16string fence(std::max<size_t>(3, LongestBackquoteRun(t.TemplateText) + 1), u'`');
      line(u"### " + N(int64_t(i + 1)) + u". Frequency: " + N(t.Count) + u" occurrences");
      line(u"");
      line(fence + u"text");
      line(t.TemplateText);
      line(fence);
      line(u"");
    }
  }
  return m;
}
