// The word-wrap self-check; see word_wrap_check.h.
#include "selfcheck/view/word_wrap_check.h"

#include <new>
#include <string>

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "selfcheck/common/check_results.h"
#include "selfcheck/common/check_text.h"
#include "selfcheck/view/visual_row_check.h"
#include "view/rows/display_rows.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/rows/word_wrap.h"
#include "view/state/caret_state.h"

namespace {

constexpr char16_t kFixture[] = u"hello world foo\nshort\nabcdefghijklmnopqrst\nabcdefghij klm\n";

struct Run {
  std::string report = "mode=test-word-wrap\r\n";
  std::string failures;
  int64_t allPassed = 1;
  void Case(const char* name, bool passed, const std::string& detail) {
    ReportTestResult(name, passed ? 1 : 0, passed ? "" : detail, &allPassed, &report, &failures);
  }
};

using CheckText::N;

// A two-segment case: the count, then both starts.
void TwoStarts(Run& run, EditorSession* s, const char* name, int64_t line, int64_t second, const std::string& countText) {
  const int64_t n = GetLineWrapSegments(s, line, 10, 0);
  if (n != 2) {
    run.Case(name, false, countText + N(n));
    return;
  }
  const int64_t s0 = WrapSegmentStartAt(0, 0), s1 = WrapSegmentStartAt(0, 1);
  run.Case(name, s0 == 0 && s1 == second,
           "expected starts=[0," + N(second) + "] actual=[" + N(s0) + "," + N(s1) + "]");
}

void Cases(Run& run, EditorSession* s) {
  TwoStarts(run, s, "wrap_breaks_on_word_boundary", 0, 6, "expected 2 segments, got ");
  TwoStarts(run, s, "wrap_hard_breaks_oversized_token", 2, 10, "expected 2 segments for an oversized token, got ");
  TwoStarts(run, s, "wrap_uses_full_width_before_separator", 3, 11, "expected 2 segments, got ");
  int64_t n = GetLineWrapSegments(s, 1, 10, 0);
  run.Case("wrap_short_line_single_segment", n == 1, "expected 1 segment, got " + N(n));
  n = GetLineWrapSegments(s, 4, 10, 0);
  const int64_t length = WrapSegmentTextLength(0);
  run.Case("wrap_empty_line_single_segment", n == 1 && length == 0, "segments=" + N(n) + " lineLen=" + N(length));
  n = GetLineWrapSegments(s, 2, 1, 0);
  run.Case("wrap_column_one_terminates", n == 20, "wrapCol=1 expected 20 segments, got " + N(n));
  n = GetDisplayLineCount(s, 0);
  run.Case("wrap_total_display_rows", n == 8, "expected 8 display rows, got " + N(n));

  const int64_t rows[8][4] = {{0, 0, 6, 0}, {0, 6, 9, 1},  {1, 0, 5, 0},  {2, 0, 10, 0},
                              {2, 10, 10, 1}, {3, 0, 10, 0}, {3, 11, 3, 1}, {4, 0, 0, 0}};
  for (int64_t r = 0; r < 8; ++r) {
    const std::string name = "wrap_rowinfo_v" + N(r);
    CheckVisualRowInfo(s, r, rows[r][0], rows[r][1], rows[r][2], rows[r][3], name, &run.allPassed, &run.report,
                       &run.failures);
  }

  int64_t row = LogicalToVisualRow(s, 0, 5);
  run.Case("wrap_logical_to_visual_before_break", row == 0, "col 5 of row 0 mapped to visual row " + N(row));
  row = LogicalToVisualRow(s, 0, 6);
  run.Case("wrap_logical_to_visual_after_break", row == 1, "col 6 of row 0 mapped to visual row " + N(row));
  row = LogicalToVisualRow(s, 3, 10);
  run.Case("wrap_separator_stays_on_first_row", row == 5, "separator column mapped to visual row " + N(row));

  CaretOf(s).caretLine = 0;
  CaretOf(s).caretColumn = 15;
  const int64_t visual = GetCaretVisualColumn(s);
  run.Case("wrap_caret_visual_column", visual == 9, "expected visual col 9, got " + N(visual));

  const struct {
    const char* name;
    int64_t row, column, line, expected;
    const char* text;
  } clicks[] = {{"wrap_click_past_end_clamps_to_row", 0, 40, 0, 5, "click past row end gave row="},
                {"wrap_click_on_continuation_row", 1, 3, 0, 9, "click on continuation gave row="},
                {"wrap_click_past_full_width_row", 5, 40, 3, 10, "click past full-width row gave row="}};
  for (const auto& c : clicks) {
    int64_t line = -1, column = -1;
    VisualToLogicalPosition(s, c.row, c.column, &line, &column);
    run.Case(c.name, line == c.line && column == c.expected, std::string(c.text) + N(line) + " col=" + N(column));
  }

  int64_t start = GetWrapSegmentStart(s, 0, 9, 0), end = GetWrapSegmentEnd(s, 0, 9, 0);
  run.Case("wrap_segment_bounds_continuation", start == 6 && end == 15,
           "continuation bounds start=" + N(start) + " end=" + N(end));
  start = GetWrapSegmentStart(s, 0, 2, 0);
  end = GetWrapSegmentEnd(s, 0, 2, 0);
  run.Case("wrap_segment_bounds_first_row", start == 0 && end == 5,
           "first segment bounds start=" + N(start) + " end=" + N(end));

  Document_Core::InsertText(s->text, 0, u"xx ");
  ++s->serials.textRevision;
  InvalidateRowCaches();
  TwoStarts(run, s, "wrap_cache_follows_document_revision", 0, 9, "expected 2 segments after edit, got ");

  G_WordWrapMode = 0;
  InvalidateRowCaches();
  const int64_t plain = GetDisplayLineCount(s, 0);
  run.Case("wrap_disabled_one_row_per_line", plain == GetSessionLineCount(s),
           "no-wrap display rows=" + N(plain) + " lines=" + N(GetSessionLineCount(s)));

  const int64_t a = GetEditorTextAreaWidthPx(s, 0, 1.0f), b = GetEditorTextAreaWidthPx(s, 0, 2.5f),
                c = GetEditorTextAreaWidthPx(s, 0, 0.0f);
  run.Case("wrap_text_area_scaling_invariants", a > 0 && b >= a && c > 0,
           "GetEditorTextAreaWidthPx scaling failed: 100%=" + N(a) + " 250%=" + N(b) + " def=" + N(c));
}

}  // namespace

int64_t RunWordWrapTests(std::string* report) {
  Run run;
  const int64_t savedMode = G_WordWrapMode, savedWidth = G_WrapCharsColumn;
  // Until the session registry activates sessions, the active-tab record is set directly.
  TabContext privateTab;
  TabContext* tab = G_ActiveTab ? G_ActiveTab : &privateTab;
  TabContext* const savedTabPointer = G_ActiveTab;
  G_ActiveTab = tab;
  EditorSession* const savedSession = tab->activeSession;
  EditorSession* s = new (std::nothrow) EditorSession;
  if (!s) {
    run.Case("wrap_session_alloc", false, "AllocateStructure(EditorSession) failed");
  } else {
    ResetEditorSession(s);
    Document_Core::Free(s->text);
    Document_Core::Reset(s->text);
    Document_Core::InsertText(s->text, 0, kFixture);
    ++s->serials.textRevision;
    tab->activeSession = s;
    G_WordWrapMode = 1;
    G_WrapCharsColumn = 10;
    InvalidateViewWrapCaches();
    Cases(run, s);
  }
  G_WordWrapMode = savedMode;
  G_WrapCharsColumn = savedWidth;
  InvalidateViewWrapCaches();
  tab->activeSession = savedSession;
  G_ActiveTab = savedTabPointer;
  if (s) FreeEditorSession(s);
  run.report += run.allPassed ? "status=PASS\r\n" : "status=FAIL\r\n";
  if (!run.failures.empty()) run.report += "details:\r\n" + run.failures;
  if (report) *report = run.report;
  return run.allPassed;
}
