// The HTML rendering of a log report: one stand-alone page with its own style sheet (see
// log_report_writers.h). Texts from the log (format, samples, templates) are escaped; times, line
// numbers and levels, which the analysis makes itself, go in as they are.
#include "logs/report/log_report_writers.h"

#include <algorithm>

#include "core/text/number_text.h"

namespace {

using namespace LogReportValues;

// Counts and line numbers all go through here as int64_t. The size_t loop indexes are cast at the
// call, so the change of sign is spelled out there.
std::u16string N(int64_t v) { return FormatIntU16(v); }

// Each entry is one complete CSS rule and becomes one line of the page. Neighbouring literals with
// no comma between them join into one entry, so the commas alone mark where a rule ends. Some
// colours in :root are also written out as plain values, here and in the inline styles below
// (#38bdf8 in the code block and the gap durations, for instance), so a new theme colour has to be
// changed in those places too.
constexpr const char16_t* kStyle[] = {
    u":root { --bg: #0f172a; --card-bg: #1e293b; --text: #f8fafc; --text-muted: #94a3b8; --border: #334155; "
    u"--accent: #38bdf8; --err: #ef4444; --warn: #f59e0b; --info: #3b82f6; --ok: #10b981; }",
    u"body { margin: 0; font-family: -apple-system, BlinkMacSystemFont, 'Segoe UI', Roboto, Helvetica, Arial, "
    u"sans-serif; background: var(--bg); color: var(--text); padding: 2rem 1rem; }",
    u".container { max-width: 1080px; margin: 0 auto; }",
    u"h1, h2, h3 { color: var(--text); font-weight: 600; margin-top: 1.5rem; margin-bottom: 0.75rem; }",
    u"h1 { border-bottom: 2px solid var(--border); padding-bottom: 0.5rem; display: flex; align-items: center; "
    u"justify-content: space-between; font-size: 1.8rem; }",
    u".badge { font-size: 0.8rem; font-weight: 500; background: #0284c7; color: #fff; padding: 0.25rem 0.6rem; "
    u"border-radius: 9999px; text-transform: uppercase; }",
    u".grid { display: grid; grid-template-columns: repeat(auto-fit, minmax(220px, 1fr)); gap: 1rem; margin-top: "
    u"1rem; }",
    u".card { background: var(--card-bg); border: 1px solid var(--border); border-radius: 8px; padding: 1rem 1.25rem; "
    u"box-shadow: 0 4px 6px -1px rgba(0,0,0,0.1); }",
    u".card-title { font-size: 0.8rem; color: var(--text-muted); text-transform: uppercase; letter-spacing: 0.05em; "
    u"margin-bottom: 0.35rem; }",
    u".card-value { font-size: 1.35rem; font-weight: 700; color: var(--text); }",
    u"table { width: 100%; border-collapse: collapse; margin-top: 0.75rem; background: var(--card-bg); "
    u"border-radius: 8px; overflow: hidden; border: 1px solid var(--border); font-size: 0.9rem; }",
    u"th, td { padding: 0.65rem 1rem; text-align: left; border-bottom: 1px solid var(--border); }",
    u"th { background: #182234; color: var(--text-muted); font-weight: 600; text-transform: uppercase; font-size: "
    u"0.75rem; letter-spacing: 0.05em; }",
    u"tr:last-child td { border-bottom: none; }",
    u".progress-bar-bg { width: 100%; height: 8px; background: #334155; border-radius: 9999px; overflow: hidden; "
    u"display: flex; margin-top: 0.5rem; }",
    u".code-block { font-family: ui-monospace, SFMono-Regular, Menlo, Monaco, Consolas, monospace; background: "
    u"#090d16; border: 1px solid var(--border); padding: 0.75rem 1rem; border-radius: 6px; font-size: 0.85rem; "
    u"overflow-x: auto; color: #38bdf8; margin-top: 0.5rem; }",
};

// Indexed by level, in step with kReportLevelNames and levelCounts: index 2 gives #f59e0b. A level
// added to kReportLevels without a colour here would leave a null pointer, which the severity
// table must not append.
constexpr const char16_t* kBarColours[kReportLevels] = {u"#dc2626", u"#ef4444", u"#f59e0b", u"#3b82f6",
                                                        u"#64748b", u"#475569", u"#334155"};

}  // namespace

// Builds the page from top to bottom in one string. The cards and the severity table are written
// for every result; gaps, spikes and patterns are left out, heading included, when their list is
// empty. A null result gives an empty string, not an empty page.
std::u16string LogReport_ToHtml(const LogReportResult* result) {
  if (!result) return {};
  const LogReportResult& r = *result;
  std::u16string h;
  // Takes a view, so literals and the temporary strings joined with + both fit; a temporary lives
  // until the call returns, by which time its text has been copied into h.
  auto line = [&h](std::u16string_view s) {
    h += s;
    h += u'\n';
  };
  // Attributes are in single quotes throughout, which keeps the C++ literals free of escapes.
  for (const char16_t* s : {u"<!DOCTYPE html>", u"<html lang='en'>", u"<head>", u"  <meta charset='UTF-8'>",
                            u"  <meta name='viewport' content='width=device-width, initial-scale=1.0'>",
                            u"  <title>Quorvex Log Analysis Report</title>", u"  <style>"})
    line(s);
  // The indent is made a string first because two plain literal pointers cannot be added.
  for (const char16_t* rule : kStyle) line(std::u16string(u"    ") + rule);
  for (const char16_t* s : {u"  </style>", u"</head>", u"<body>", u"  <div class='container'>"}) line(s);
  line(u"    <h1>Quorvex Log Analysis Report <span class='badge'>" + LogReport_HtmlEscape(r.format) + u"</span></h1>");

  // With 16 px to the rem, the four cards fit one row of the 1080 px container: 4 * 220 + 3 * 16 =
  // 928. A fifth would need 1164 and wrap.
  line(u"    <div class='grid'>");
  line(u"      <div class='card'><div class='card-title'>Total Lines</div><div class='card-value'>" + N(r.totalLines) +
       u"</div></div>");
  line(u"      <div class='card'><div class='card-title'>File Size</div><div class='card-value'>" +
       FormatDoubleU16(r.fileSizeMb, 2) + u" MB</div></div>");
  // Without a time range the duration has no meaning, so the card shows N/A and durationMs is not
  // read.
  line(u"      <div class='card'><div class='card-title'>Time Duration</div><div class='card-value'>" +
       (HasTimeRange(r) ? Seconds(r.durationMs) + u" s" : std::u16string(u"N/A")) + u"</div></div>");
  // One figure for both levels: green at exactly zero, red from one upwards.
  const int64_t errors = r.levelCounts[kReportFatal] + r.levelCounts[kReportError];
  line(u"      <div class='card'><div class='card-title'>Errors & Fatal</div><div class='card-value' style='color: " +
       std::u16string(errors == 0 ? u"#10b981" : u"#ef4444") + u";'>" + N(errors) + u"</div></div>");
  line(u"    </div>");

  line(u"    <h2>Severity Distribution</h2>");
  line(u"    <table>");
  line(u"      <thead><tr><th>Severity Level</th><th style='text-align:right;'>Count</th><th "
       u"style='text-align:right;'>Percentage</th><th>Visual Share</th></tr></thead>");
  line(u"      <tbody>");
  // Levels with a count of zero get a row too, so the table has the same rows in every report.
  for (int k = 0; k < kReportLevels; ++k) {
    std::u16string name;
    // The names are narrow strings, widened byte by byte, which holds for ASCII only: where char
    // is signed, a byte 0xC3 would become 0xFFC3.
    for (const char* p = kReportLevelNames[k]; *p; ++p) name += char16_t(*p);
    // The share is formatted twice, with 2 for the text and 1 for the bar's width. The width is
    // CSS, so its decimal sign must be a point; a browser drops the declaration otherwise.
    line(u"        <tr><td><strong>" + name + u"</strong></td><td style='text-align:right;'>" + N(r.levelCounts[k]) +
         u"</td><td style='text-align:right;'>" + Percent(r, k, 2) +
         u"%</td><td><div class='progress-bar-bg'><div style='width: " + Percent(r, k, 1) + u"%; background: " +
         kBarColours[k] + u";'></div></div></td></tr>");
  }
  line(u"      </tbody>");
  line(u"    </table>");

  if (!r.gaps.empty()) {
    // The limit in this heading is fixed text. The rows are whatever r.gaps holds, with no test
    // here, so the two must be changed together.
    line(u"    <h2>Detected Time Gaps (&ge; 1.0s)</h2>");
    line(u"    <table>");
    line(u"      <thead><tr><th>#</th><th>Duration</th><th>Line Range</th><th>Window Start</th><th>Window "
         u"End</th></tr></thead>");
    line(u"      <tbody>");
    // Takes the first kPrintedItems in the order of the list, without sorting, and the page does
    // not mention the rest. Rows count from 1.
    for (size_t i = 0; i < std::min(r.gaps.size(), kPrintedItems); ++i) {
      const LogReportGapItem& g = r.gaps[i];
      line(u"        <tr><td>" + N(int64_t(i + 1)) + u"</td><td style='font-weight:700; color:#38bdf8;'>" +
           Seconds(g.DeltaMs) + u" s</td><td>Line " + N(g.StartLine) + u" &rarr; " + N(g.EndLine) + u"</td><td>" +
           g.StartTimeStr + u"</td><td>" + g.EndTimeStr + u"</td></tr>");
    }
    line(u"      </tbody>");
    line(u"    </table>");
  }
  if (!r.spikes.empty()) {
    line(u"    <h2>Frequency Spikes & Burst Windows</h2>");
    line(u"    <table>");
    line(u"      <thead><tr><th>#</th><th>Throughput</th><th>Errors</th><th>Dominant Level</th><th>Window "
         u"Time</th><th>Sample Content</th></tr></thead>");
    line(u"      <tbody>");
    for (size_t i = 0; i < std::min(r.spikes.size(), kPrintedItems); ++i) {
      const LogReportSpikeItem& s = r.spikes[i];
      // The inline background overrides the one of the badge class, so the level keeps the badge's
      // shape but is grey instead of blue.
      line(u"        <tr><td>" + N(int64_t(i + 1)) + u"</td><td style='font-weight:700; color:#f59e0b;'>" +
           N(s.MsgCount) + u" msg/s</td><td>" + N(s.ErrorCount) +
           u"</td><td><span class='badge' style='background:#334155;'>" + s.DominantLevel + u"</span></td><td>" +
           s.WindowStartStr + u"</td><td><code style='color:#94a3b8;'>" + LogReport_HtmlEscape(s.SampleMessage) +
           u"</code></td></tr>");
    }
    line(u"      </tbody>");
    line(u"    </table>");
  }
  if (!r.templates.empty()) {
    line(u"    <h2>Top Repeated Message Patterns</h2>");
    // Patterns are cards, not table rows. Each pass closes the div it opens, or the next card
    // would nest inside this one.
    for (size_t i = 0; i < std::min(r.templates.size(), kPrintedItems); ++i) {
      const LogReportTemplateItem& t = r.templates[i];
      line(u"    <div class='card' style='margin-top:0.75rem;'>");
      line(u"      <div style='display:flex; justify-content:space-between; align-items:center;'><strong "
           u"style='color:var(--accent);'>Pattern #" +
           N(int64_t(i + 1)) + u"</strong><span class='badge' style='background:#1e3a8a;'>" + N(t.Count) +
           u" occurrences</span></div>");
      line(u"      <div class='code-block'>" + LogReport_HtmlEscape(t.TemplateText) + u"</div>");
      line(u"    </div>");
    }
  }
  // Closes the container opened before the heading, so new sections belong above this line.
  line(u"  </div>");
  line(u"</body>");
  line(u"</html>");
  // The text is UTF-16 in memory while the head declares UTF-8, so it has to be encoded as UTF-8
  // when it is written out.
  return h;
}
