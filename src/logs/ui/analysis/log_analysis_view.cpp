// The Log Analysis dialog's texts; see log_analysis_view.h.
#include "logs/ui/analysis/log_analysis_view.h"

#include <cstdio>

#include "core/text/text_utf.h"

namespace {

// Turns a LogReportResult into the strings the dialog shows, and an export kind into its file name
// and rendering. Nothing here keeps state or changes the report, so the cell functions can run
// again on each repaint. Counts and measures go through Dec and Fixed. A row or column outside its
// list gives empty text, and an export kind outside the enum falls back to Markdown. The functions
// that return references hand out a table entry or a member of the caller's report, so that report
// must outlive the use.
std::u16string Dec(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

// Rounds to the given number of decimals: 1.239 with 2 gives "1.24". The buffer bounds the output,
// so an extremely large value is cut off rather than written past the end.
std::u16string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return Utf8ToUtf16(text);
}

// Folds ASCII letters only, which is enough to compare with the extensions in kKinds.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// Indexed by LogAnalysisExport, so the order must follow that enum. The first extension of each
// entry is the one LogAnalysisExportPath appends and must not be null.
constexpr LogAnalysisExportKind kKinds[kExportKinds] = {
    {u"Export Log Report as Markdown", u"log_report.md", u"Markdown (*.md)|*.md|All Files (*.*)|*.*", {u"md", nullptr},
     u"Report successfully exported to "},
    {u"Export Log Report as HTML", u"log_report.html", u"HTML (*.html;*.htm)|*.html;*.htm|All Files (*.*)|*.*",
     {u"html", u"htm"}, u"Report successfully exported to "},
    {u"Save Raw Report Text", u"log_report.txt", u"Text Files (*.txt)|*.txt|All Files (*.*)|*.*", {u"txt", nullptr},
     u"Report successfully saved to "},
};

}  // namespace

// A megabyte is 1048576 bytes here, so 5242880 bytes read as "5.0 MB".
std::u16string LogAnalysisProgressText(int64_t lines, int64_t bytes) {
  return u"Processing " + Dec(lines) + u" lines (" + Fixed(double(bytes) / 1048576.0, 1) + u" MB)...";
}

std::u16string LogAnalysisCompletedText(const LogReportResult& r) {
  return u"Analysis completed in " + Fixed(double(r.elapsedMs) / 1000.0, 2) + u" seconds (" + Dec(r.totalLines) +
         u" lines).";
}

std::array<std::u16string, 4> LogAnalysisOverview(const LogReportResult& r) {
  // A start of 0 or less means that no timestamp was found; the start, end and duration are then
  // left out.
  std::u16string range = r.startMs > 0 ? u"Time Range: " + r.start + u" -> " + r.end + u" (" +
                                             Fixed(double(r.durationMs) / 1000.0, 2) + u" s)"
                                       : u"Time Range: N/A (no timestamps detected)";
  return {u"Detected Format: " + r.format, u"Total Lines: " + Dec(r.totalLines),
          u"File Size: " + Fixed(r.fileSizeMb, 2) + u" MB", std::move(range)};
}

std::vector<std::array<std::u16string, 4>> LogAnalysisSeverityRows(const LogReportResult& r) {
  int64_t total = 0;
  for (int64_t count : r.levelCounts) total += count;
  // With no lines counted at all, dividing by 1 gives each level 0.00% and an empty bar instead of
  // a division by zero.
  if (total == 0) total = 1;
  std::vector<std::array<std::u16string, 4>> rows;
  for (int level = 0; level < kReportLevels; ++level) {
    const int64_t count = r.levelCounts[level];
    const float percent = float(count) * 100.0f / float(total);
    // One '=' stands for each full 4 percent: 30 of 120 lines are 25%, 25 / 4 is 6.25, and the bar
    // gets 6 signs. A level below 4% shows "[]" although its count is not zero. The clamp below
    // keeps a negative value from becoming a huge string length.
    int bar = int(percent / 4.0f);
    bar = bar < 0 ? 0 : bar > 25 ? 25 : bar;
    rows.push_back({Utf8ToUtf16(kReportLevelNames[level]), Dec(count), Fixed(double(percent), 2) + u"%",
                    u"[" + std::u16string(size_t(bar), u'=') + u"]"});
  }
  return rows;
}

std::u16string LogAnalysisGapCell(const LogReportResult& r, int64_t row, int column) {
  if (row < 0 || row >= int64_t(r.gaps.size())) return u"";
  const LogReportGapItem& g = r.gaps[size_t(row)];
  switch (column) {
    case 0: return Dec(row + 1);
    // The gap is held in milliseconds and shown in seconds: 1500 reads "1.50".
    case 1: return Fixed(double(g.DeltaMs) / 1000.0, 2);
    case 2: return u"Line " + Dec(g.StartLine) + u" -> " + Dec(g.EndLine);
    case 3: return g.StartTimeStr;
    case 4: return g.EndTimeStr;
    default: return u"";
  }
}

std::u16string LogAnalysisSpikeCell(const LogReportResult& r, int64_t row, int column) {
  if (row < 0 || row >= int64_t(r.spikes.size())) return u"";
  const LogReportSpikeItem& s = r.spikes[size_t(row)];
  switch (column) {
    case 0: return Dec(row + 1);
    case 1: return Dec(s.MsgCount);
    case 2: return Dec(s.ErrorCount);
    case 3: return s.DominantLevel;
    case 4: return s.WindowStartStr;
    case 5: return s.SampleMessage;
    default: return u"";
  }
}

std::u16string LogAnalysisTemplateCell(const LogReportResult& r, int64_t row, int column) {
  if (row < 0 || row >= int64_t(r.templates.size())) return u"";
  const LogReportTemplateItem& t = r.templates[size_t(row)];
  switch (column) {
    case 0: return Dec(row + 1);
    case 1: return Dec(t.Count);
    case 2: return t.TemplateText;
    default: return u"";
  }
}

const LogAnalysisExportKind& LogAnalysisExportKindOf(int kind) {
  return kKinds[kind >= 0 && kind < kExportKinds ? kind : 0];
}

std::u16string LogAnalysisExportPath(const std::u16string& chosen, int kind) {
  const LogAnalysisExportKind& k = LogAnalysisExportKindOf(kind);
  const size_t slash = chosen.rfind(u'/');
  const size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
  const size_t dot = chosen.rfind(u'.');
  // A dot counts only inside the file name. For Markdown "/logs.d/report" becomes
  // "/logs.d/report.md", and "report.txt" becomes "report.txt.md"; for HTML "report.HTM" stays as
  // chosen.
  if (dot != std::u16string::npos && dot >= nameStart) {
    std::u16string extension;
    for (size_t i = dot + 1; i < chosen.size(); ++i) extension += Lower(chosen[i]);
    for (const char16_t* wanted : k.extensions)
      if (wanted && extension == wanted) return chosen;
  }
  return chosen + u"." + k.extensions[0];
}

const std::u16string& LogAnalysisRendering(const LogReportResult& r, int kind) {
  return kind == kExportHtml ? r.html : kind == kExportText ? r.text : r.markdown;
}
