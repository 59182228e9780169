// The encoding-error detection self-check; see encoding_errors_check.h.
#include "selfcheck/text/encoding_errors_check.h"

#include <chrono>
#include <vector>

#include "cli/console/cli_console.h"
#include "selfcheck/common/case_tally.h"
#include "core/work/background_op.h"
#include "core/document/session/editor_session.h"
#include "core/text/encodings/encoding_errors.h"
#include "selfcheck/common/check_text.h"
#include "view/ui/encoding_error_render_case.h"
#include "view/state/caret_state.h"

namespace {

using CheckText::N;
using CheckText::NowMs;

// Feeds deliberately broken byte strings to the encoding error scan and compares the first error's
// kind, offset, line and column with fixed expectations. RunEncodingErrorsTests walks the table
// from Cases(), and CheckExpectedEncodingError scans, compares and prints one entry. After the
// table come a navigation case, which steps through errors on a temporary editor session, and a
// render case. The results go into one CaseTally, which supplies the totals and the final answer.
struct ValidatorCase {
  const char* key;
  const char* label;
  TextEncodingId encoding;
  std::string bytes;
  int64_t kind, offset, line, column;
};

const std::vector<ValidatorCase>& Cases() {
  // The UTF-16 samples contain zero bytes and therefore pass an explicit length; without it the
  // string would end at the first zero. Literals such as "\xAF" "B" are split because B is a hex
  // digit and would otherwise be read as part of the escape.
  static const std::vector<ValidatorCase> cases = {
      {"case_utf8_trunc_eof", "UTF-8 Truncated 2-byte at EOF", 1, "Hello \xC3", 7, 6, 0, 6},
      {"case_utf8_overlong", "UTF-8 Overlong sequence ($C0 $AF)", 1, "A\xC0\xAF" "B", 4, 1, 0, 1},
      {"case_utf8_invalid_cont", "UTF-8 Invalid continuation byte ($C3 $28)", 1, "A\xC3\x28" "B", 3, 1, 0, 1},
      {"case_utf8_stray_cont", "UTF-8 Stray continuation byte ($80)", 1, "A\x80" "B", 2, 1, 0, 1},
      {"case_utf8_surrogate", "UTF-8 Surrogate in UTF-8 ($ED $A0 $80)", 1, "A\xED\xA0\x80" "B", 5, 1, 0, 1},
      {"case_utf8_out_of_range", "UTF-8 Lead out of range ($F5)", 1, "A\xF5\x80\x80\x80" "B", 1, 1, 0, 1},
      {"case_utf16_lone_high", "UTF-16LE Lone High Surrogate", 2, std::string("A\0\0\xD8" "B\0", 6), 9, 2, 0, 1},
      {"case_utf16_lone_low", "UTF-16LE Lone Low Surrogate", 2, std::string("A\0\0\xDC" "B\0", 6), 10, 2, 0, 1},
      {"case_utf16_odd_bytes", "UTF-16LE Odd Byte Count", 2, std::string("A\0B\0C", 5), 8, 4, 0, 2},
      {"case_sjis_invalid_trail", "Shift-JIS Invalid Trail Byte ($82 $20)", 33, "A\x82\x20" "B", 12, 1, 0, 1},
      {"case_gb18030_invalid_4th", "GB18030 Invalid 4th Byte ($81 $30 $81 $20)", 35, "A\x81\x30\x81\x20" "B", 12, 1, 0,
       1},
      {"case_cp1252_unassigned", "Windows-1252 Unassigned Byte ($81)", 12, "A\x81" "B", 11, 1, 0, 1},
      {"case_multiline_positioning", "Multi-line UTF-8 error positioning", 1, "Hello\nWorld \xC3\x28 end", 3, 12, 1, 6},
  };
  return cases;
}

// Sets the position, length and message but not the kind or offset, which the navigation case does
// not compare.
EncodingErrorRecord NavRecord(int64_t line, int64_t column, int64_t length, const char16_t* message) {
  EncodingErrorRecord r;
  r.line = line;
  r.column = column;
  r.length = length;
  r.message = message;
  return r;
}

// F4 forward over three errors, wrapping, then Shift+F4 wrapping back.
bool RunNavigationCase() {
  TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);
  if (!s) return false;
  // No scan runs here, so the list and its count are set by hand and must agree. The index -1
  // stands before the first error, so the first forward step lands on 0.
  s->encodingErrors.list = {NavRecord(10, 5, 1, u"Err 1"), NavRecord(20, 8, 2, u"Err 2"), NavRecord(30, 2, 1, u"Err 3")};
  s->encodingErrors.count = 3;
  s->encodingErrors.currentIndex = -1;
  // From -1, four 560 steps give the indexes 0, 1, 2 and 0 again; 561 from 0 then wraps back to 2.
  // The caret must land on the line of the chosen record.
  struct Step {
    int64_t command, index, line, column;  // column -1: not compared
  } steps[] = {{560, 0, 10, 5}, {560, 1, 20, 8}, {560, 2, 30, 2}, {560, 0, 10, -1}, {561, 2, 30, -1}};
  bool ok = true;
  for (const Step& step : steps) {
    // Each step starts from the index the previous one left, so the command runs even after a
    // mismatch, while ok stays false once it has failed.
    ListEncodingErrors(s, step.command);
    ok = ok && s->encodingErrors.currentIndex == step.index && CaretOf(s).caretLine == step.line &&
         (step.column < 0 || CaretOf(s).caretColumn == step.column);
  }
  // The session was created on the local tab, so it is destroyed before the tab goes out of scope;
  // the loop has no early return that would skip this.
  DestroyEditorSession(s);
  return ok;
}

}  // namespace

int64_t CheckExpectedEncodingError(const std::string& label, TextEncodingId encoding, const unsigned char* bytes,
                                   int64_t count, int64_t kind, int64_t offset, int64_t line, int64_t column) {
  std::vector<EncodingErrorRecord> list;
  ScanEncodingErrors(encoding, bytes, count, list, 1);
  if (list.empty()) {
    CliPrintLine(" [FAIL] " + label + " (no errors detected, expected 1+)");
    return 0;
  }
  // The empty list has already returned, so front() has an element. All four values must agree:
  // the right kind at a wrong offset still fails, and the line then shows both sets.
  const EncodingErrorRecord& r = list.front();
  const std::string got =
      "kind=" + N(r.kind) + " off=" + N(r.offset) + " line=" + N(r.line) + " col=" + N(r.column);
  if (r.kind == kind && r.offset == offset && r.line == line && r.column == column) {
    CliPrintLine(" [PASS] " + label + " (" + got + ")");
    return 1;
  }
  CliPrintLine(" [FAIL] " + label + " (got " + got + " | exp kind=" + N(kind) + " off=" + N(offset) +
               " line=" + N(line) + " col=" + N(column) + ")");
  return 0;
}

int64_t RunEncodingErrorsTests(std::string* details) {
  const int64_t start = NowMs();
  std::string report = "mode=test-encoding-errors\r\n";
  CaseTally tally(report);
  const std::string banner(80, '=');
  CliPrintLine(banner);
  CliPrintLine(" Quorvex Encoding Error & Broken Character Detection Suite (P1-15)");
  CliPrintLine(banner);
  for (const ValidatorCase& c : Cases()) {
    // The size travels with the pointer because the samples may contain zero bytes, which rules
    // out finding the end by a terminator.
    const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
    tally.Add(c.key, CheckExpectedEncodingError(c.label, c.encoding, p, int64_t(c.bytes.size()), c.kind, c.offset,
                                                c.line, c.column) != 0);
  }
  const bool nav = RunNavigationCase();
  CliPrintLine(nav ? " [PASS] F4 / Shift+F4 Error Navigation Cycling" : " [FAIL] F4 / Shift+F4 Error Navigation Cycling");
  tally.Add("case_nav_f4_cycling", nav);
  // The highlight is drawn by the editor's row renderer on an image.
  const bool rendered = RunEncodingErrorRenderCase() != 0;
  CliPrintLine(rendered ? " [PASS] PlainText Encoding Error Render Highlight"
                        : " [FAIL] PlainText Encoding Error Render Highlight");
  tally.Add("case_render_highlight_plaintext", rendered);

  const int64_t duration = NowMs() - start;
  tally.PrintSummary("Encoding Errors Test Results", duration);
  tally.AppendTotals(duration);
  // The report is copied out only after AppendTotals, so the caller's copy includes the totals.
  if (details) *details = report;
  return tally.allPassed();
}
