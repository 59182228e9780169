// The table format of a session; see csv_table_format.h.
#include "tabular/grid/csv_table_format.h"

#include <algorithm>
#include <chrono>

#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "tabular/fields/csv_fields.h"
#include "core/document/session/session_line_head.h"
#include "tabular/grid/csv_column_layout.h"
#include "tabular/grid/csv_delimiter_score.h"
#include "tabular/tabular_slots.h"

namespace {

// Recognises CSV paths and picks, stores and times the delimiter choice. GetSessionDelimiter
// detects only while none is stored, whereas DetectCsvDelimiter scores the line heads afresh,
// replaces the stored value and calls the change slot when the effective delimiter differs.
// ShowSessionAsCsvTable sets the mode flags, then detects, then resets the column layout.
// TimeCsvParseOfFile runs the same scoring over piece tables of its own and touches no session.
std::u16string CandidateText(int index) { return std::u16string(1, kCsvDelimiterCandidates[index]); }

// The sample is cut to the first characters of each line, and to a total, so that a file of one
// huge line enters table mode at once: its head decides as well as all of it.
constexpr int64_t kSampleUnitsPerLine = 64 * 1024;
// Enough for 16 lines at the full per-line cut; shorter lines leave room for more, up to
// kCsvDelimiterSampleLines.
constexpr int64_t kSampleUnitsInAll = 1024 * 1024;

}  // namespace

int IsCsvPath(const std::string& path) {
  size_t first = 0, last = path.size();
  while (first < last && (path[first] == ' ' || path[first] == '\t')) ++first;
  while (last > first && (path[last - 1] == ' ' || path[last - 1] == '\t')) --last;
  // Counted after trimming, so a bare ".csv" is long enough and matches.
  if (last - first < 4) return 0;
  static constexpr char kExtension[] = ".csv";
  for (size_t i = 0; i < 4; ++i) {
    const char c = path[last - 4 + i];
    // Folds ASCII letters only, without the locale: "DATA.CSV " with its trailing space matches.
    if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != kExtension[i]) return 0;
  }
  return 1;
}

std::u16string GetSessionDelimiter(EditorSession* s) {
  if (!s) return u",";
  if (TableModeOf(s).CsvDelimiter.empty()) DetectCsvDelimiter(s);
  if (TableModeOf(s).CsvDelimiter.empty()) TableModeOf(s).CsvDelimiter.assign(1, u',');
  // Returned as a copy, so the caller's delimiter stays valid if the session's changes later.
  return TableModeOf(s).CsvDelimiter;
}

void DetectCsvDelimiter(EditorSession* s) {
  if (!s) return;
  // Copied before the store below, as the old value decides whether the slot is called.
  const std::u16string before = TableModeOf(s).CsvDelimiter;
  const int64_t lines = std::min<int64_t>(GetSessionLineCount(s), kCsvDelimiterSampleLines);
  CsvDelimiterScore score;
  int64_t budget = kSampleUnitsInAll;
  for (int64_t line = 0; line < lines && budget > 0; ++line) {
    const std::u16string head = GetSessionLineHead(s, line, std::min(budget, kSampleUnitsPerLine));
    AddCsvDelimiterSample(score, head);
    // An empty line still costs 1, so each pass shrinks the budget; the head was already limited
    // to what remained.
    budget -= std::max<int64_t>(1, int64_t(head.size()));
  }
  TableModeOf(s).CsvDelimiter = CandidateText(CsvDelimiterWinner(score));
  // Not chosen yet reads as ",": choosing "," first changes nothing a filter or sort was built on.
  if (TableModeOf(s).CsvDelimiter == (before.empty() ? u"," : before)) return;
  // Called after the new delimiter is stored, so a slot that asks GetSessionDelimiter gets the new
  // one without another detection.
  if (G_CsvDelimiterChangedSlot) G_CsvDelimiterChangedSlot(s);
}

void ShowSessionAsCsvTable(EditorSession* s) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  t.CsvTableMode = 1;
  t.CsvGridView = 1;
  t.CsvFreezeHeader = 1;
  // Runs even when a delimiter is already stored, and before the reset, which sizes the order by
  // the header's columns.
  DetectCsvDelimiter(s);
  ResetCsvColumnLayout(s);
}

std::u16string CsvDetectDelimiterInLines(const std::vector<std::u16string>& lines) {
  CsvDelimiterScore score;
  for (const std::u16string& line : lines) AddCsvDelimiterSample(score, line);
  const int winner = CsvDelimiterWinner(score);
  return score.total[winner] == 0 ? std::u16string(u",") : CandidateText(winner);
}

int64_t TimeCsvParseOfFile(const std::string& path, int64_t iterations, int64_t* fieldCount, int64_t* medianMs,
                           int64_t* p95Ms) {
  // At least one run, or the division and the index reads at the end would have nothing to work
  // on.
  iterations = std::max<int64_t>(1, iterations);
  std::vector<int64_t> timings;
  timings.reserve(size_t(iterations));
  int64_t total = 0, firstFields = 0;
  std::vector<std::u16string> fields;
  for (int64_t i = 0; i < iterations; ++i) {
    // A new table each round, opened before the clock starts, so the time to map the file is not
    // counted.
    Document_Core::PieceTable pt;
    if (!Document_Core::InitFromMappedFile(pt, path)) {
      Document_Core::Free(pt);
      return -1;
    }
    const auto start = std::chrono::steady_clock::now();
    const int64_t lines = std::clamp<int64_t>(Document_Core::GetLineCount(pt), 1, 100000);
    CsvDelimiterScore score;
    for (int64_t l = 0; l < std::min<int64_t>(lines, kCsvDelimiterSampleLines); ++l)
      AddCsvDelimiterSample(score, Document_Core::GetLineText(pt, l));
    const std::u16string delimiter = CandidateText(CsvDelimiterWinner(score));
    int64_t widest = 0;
    // Only the first 2000 lines are split, into one reused vector; the widest of them gives the
    // field count.
    for (int64_t l = 0; l < std::min<int64_t>(lines, 2000); ++l)
      widest = std::max(widest, CsvSplitLineCopy(Document_Core::GetLineText(pt, l), delimiter, fields));
    // Whole milliseconds, so a run shorter than one counts as 0.
    const int64_t elapsed = std::max<int64_t>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    timings.push_back(elapsed);
    total += elapsed;
    if (i == 0) firstFields = widest;
    Document_Core::Free(pt);
  }
  std::sort(timings.begin(), timings.end());
  if (fieldCount) *fieldCount = firstFields;
  // The timings are sorted by now. Ten runs read index 5, the upper of the two middle values.
  if (medianMs) *medianMs = timings[size_t(iterations / 2)];
  // Ten runs give 950 / 100 = 9, the slowest; a single run gives 0, and the cap keeps the index
  // inside the vector.
  if (p95Ms) *p95Ms = timings[size_t(std::min(iterations * 95 / 100, iterations - 1))];
  // The mean is rounded down: 5 ms over 2 runs gives 2.
  return total / iterations;
}
