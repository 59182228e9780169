// The plain-text and JSON renderings and the escapers (see log_report_writers.h).
#include "logs/report/log_report_writers.h"

#include <algorithm>

#include "core/text/number_text.h"
#include "core/text/text_utf.h"

namespace LogReportValues {

// An empty log has all counts at zero; answering 1 then keeps Percent's division defined, and each
// level comes out as 0 %.
int64_t LevelTotal(const LogReportResult& r) {
  int64_t total = 0;
  for (int64_t c : r.levelCounts) total += c;
  return total == 0 ? 1 : total;
}

// `level` indexes levelCounts unchecked, so it must be below kReportLevels. With counts 1 and 7 in
// two levels and zero elsewhere, the first gives 1 * 100 / 8 = 12.5.
std::u16string Percent(const LogReportResult& r, int level, int decimals) {
  const float value = float(r.levelCounts[level]) * 100.0f / float(LevelTotal(r));
  return FormatDoubleU16(double(value), decimals);
}

// The conversion to double comes before the division so that the fraction survives: 1500 ms is
// formatted from 1.5, not 1.
std::u16string Seconds(int64_t ms) { return FormatDoubleU16(double(ms) / 1000.0, 2); }

// A start of 0 or below counts as no timestamp. An end equal to the start is still a range, of
// zero length.
bool HasTimeRange(const LogReportResult& r) { return r.startMs >= 1 && r.endMs >= r.startMs; }

}  // namespace LogReportValues

namespace {

using namespace LogReportValues;

std::u16string N(int64_t v) { return FormatIntU16(v); }

// Caps the lists of the text report only; the JSON writes every item.
size_t Printed(size_t n) { return std::min(n, kPrintedItems); }

std::u16string Quoted(std::u16string_view text) { return u"\"" + LogReport_JsonEscape(text) + u"\""; }

}  // namespace

// Escapes the inside of a JSON string only; Quoted adds the surrounding quotes. Units from 0x20
// up, other than the quote and the backslash, are copied as they are, so surrogate pairs stay
// together.
std::u16string LogReport_JsonEscape(std::u16string_view text) {
  static const char16_t kHex[] = u"0123456789abcdef";
  std::u16string out;
  out.reserve(text.size() + 8);
  for (const char16_t c : text) {
    switch (c) {
      case u'\\': out += u"\\\\"; break;
      case u'"': out += u"\\\""; break;
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'\t': out += u"\\t"; break;
      default:
        if (c < 0x20) {
          out += u"\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += c;
        }
    }
  }
  return out;
}

// Reads the input once and appends to a separate string, so the ampersand of an inserted entity is
// not escaped again: < becomes &lt;, never &amp;lt;.
std::u16string LogReport_HtmlEscape(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + 8);
  for (const char16_t c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A null result gives an empty string. Lists are printed in the order they are stored, with no
// sorting here, so the "Top" headings rely on the order in `result`.
std::u16string LogReport_ToText(const LogReportResult* result) {
  if (!result) return {};
  const LogReportResult& r = *result;
  const std::u16string rule(80, u'=');
  std::u16string t;
  auto line = [&t](std::u16string_view s) {
    t += s;
    t += u"\r\n";
  };
  line(rule);
  line(u" Quorvex Log Analysis Report");
  line(rule);
  line(u" Detected Format: " + r.format);
  line(u" Total Lines: " + N(r.totalLines));
  if (HasTimeRange(r)) line(u" Time Range: " + r.start + u" -> " + r.end + u" (" + Seconds(r.durationMs) + u" s)");
  else line(u" Time Range: N/A (no timestamps detected)");
  line(u"");
  line(u" Log Level Distribution:");
  // Indexed by the same level number as levelCounts, so the order must match it, and a new level
  // needs a label here.
  static const char16_t* const kLabels[] = {u"   FATAL   : ", u"   ERROR   : ", u"   WARN    : ", u"   INFO    : ",
                                            u"   DEBUG   : ", u"   TRACE   : ", u"   UNKNOWN : "};
  for (int k = 0; k < kReportLevels; ++k) {
    std::u16string count = N(r.levelCounts[k]);
    // Right-aligns counts to 8 columns: 42 gets 6 spaces. The size check also keeps the unsigned
    // subtraction from wrapping for longer counts, which are printed whole.
    if (count.size() < 8) count.insert(0, 8 - count.size(), u' ');
    line(kLabels[k] + count + u" (" + Percent(r, k, 1) + u"%)");
  }
  // An empty list drops its whole section, heading included; the same holds for spikes and
  // templates below.
  if (!r.gaps.empty()) {
    line(u"");
    line(u" Top Time Gaps (>= 1.0s):");
    for (size_t i = 0; i < Printed(r.gaps.size()); ++i) {
      const LogReportGapItem& g = r.gaps[i];
      line(u"   " + N(int64_t(i + 1)) + u". " + Seconds(g.DeltaMs) + u" s [line " + N(g.StartLine) + u" -> " +
           N(g.EndLine) + u"] " + g.StartTimeStr + u" -> " + g.EndTimeStr);
    }
  }
  if (!r.spikes.empty()) {
    line(u"");
    line(u" Top Frequency Spikes (Burst Windows):");
    for (size_t i = 0; i < Printed(r.spikes.size()); ++i) {
      const LogReportSpikeItem& s = r.spikes[i];
      line(u"   " + N(int64_t(i + 1)) + u". " + N(s.MsgCount) + u" msg/s [" + N(s.ErrorCount) + u" err] at " +
           s.WindowStartStr + u" (lines " + N(s.StartLine) + u".." + N(s.EndLine) + u")");
    }
  }
  if (!r.templates.empty()) {
    line(u"");
    line(u" Top Repeated Messages:");
    for (size_t i = 0; i < Printed(r.templates.size()); ++i) {
      const LogReportTemplateItem& m = r.templates[i];
      line(u"   " + N(int64_t(i + 1)) + u". [" + N(m.Count) + u"x] " + m.TemplateText);
    }
  }
  line(rule);
  return t;
}

// A null result still gives a valid, empty object. Unlike the text report, all keys are written
// even without timestamps or list items, so a reader finds an empty array rather than a missing
// key.
std::u16string LogReport_ToJson(const LogReportResult* result) {
  if (!result) return u"{}";
  const LogReportResult& r = *result;
  std::u16string j = u"{\"format\": " + Quoted(r.format) + u", \"total_lines\": " + N(r.totalLines) + u", \"levels\": {";
  for (int k = 0; k < kReportLevels; ++k) {
    if (k) j += u", ";
    // Level names go in without escaping, so they must hold no quotes, backslashes or control
    // characters.
    j += u"\"" + AsciiToUtf16(kReportLevelNames[k]) + u"\": " + N(r.levelCounts[k]);
  }
  j += u"}, \"time_range\": {\"start\": " + Quoted(r.start) + u", \"end\": " + Quoted(r.end) +
       u", \"duration_ms\": " + N(r.durationMs) + u"}, \"gaps\": [";
  for (size_t i = 0; i < r.gaps.size(); ++i) {
    const LogReportGapItem& g = r.gaps[i];
    // The comma goes before every item but the first, as JSON allows none after the last.
    if (i) j += u", ";
    j += u"{\"start_line\": " + N(g.StartLine) + u", \"end_line\": " + N(g.EndLine) + u", \"delta_ms\": " +
         N(g.DeltaMs) + u", \"start_time\": " + Quoted(g.StartTimeStr) + u", \"end_time\": " + Quoted(g.EndTimeStr) +
         u"}";
  }
  j += u"], \"spikes\": [";
  for (size_t i = 0; i < r.spikes.size(); ++i) {
    const LogReportSpikeItem& s = r.spikes[i];
    if (i) j += u", ";
    // Free text such as the sample message goes through Quoted, since a quote or line break in a
    // log line would otherwise end or break the string.
    j += u"{\"start_line\": " + N(s.StartLine) + u", \"end_line\": " + N(s.EndLine) + u", \"rate_per_sec\": " +
         N(s.MsgCount) + u", \"error_count\": " + N(s.ErrorCount) + u", \"dominant_level\": " +
         Quoted(s.DominantLevel) + u", \"window_start\": " + Quoted(s.WindowStartStr) + u", \"sample_message\": " +
         Quoted(s.SampleMessage) + u"}";
  }
  j += u"], \"top_messages\": [";
  for (size_t i = 0; i < r.templates.size(); ++i) {
    if (i) j += u", ";
    j += u"{\"count\": " + N(r.templates[i].Count) + u", \"template\": " + Quoted(r.templates[i].TemplateText) + u"}";
  }
  j += u"]}";
  return j;
}
