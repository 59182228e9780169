// The display-row expectation case; see visual_row_check.h.
#include "selfcheck/view/visual_row_check.h"

#include "selfcheck/common/check_results.h"
#include "view/rows/display_rows.h"

void CheckVisualRowInfo(EditorSession* session, int64_t visualRow, int64_t expectedLine, int64_t expectedStart,
                        int64_t expectedLength, int64_t expectedContinuation, std::string_view name,
                        int64_t* allPassed, std::string* report, std::string* failures) {
  int64_t line = 0, start = 0, length = 0, continuation = 0;
  std::string detail;
  int64_t passed = 0;
  if (!GetVisualRowInfo(session, visualRow, &line, &start, &length, &continuation, 0)) {
    detail = "GetVisualRowInfo returned false for visual row " + std::to_string(visualRow);
  } else {
    passed = line == expectedLine && start == expectedStart && length == expectedLength &&
                     (continuation != 0) == (expectedContinuation != 0)
                 ? 1
                 : 0;
    if (!passed)
      detail = "expected doc=" + std::to_string(expectedLine) + " start=" + std::to_string(expectedStart) +
               " len=" + std::to_string(expectedLength) + " cont=" + (expectedContinuation ? "1" : "0") +
               " actual doc=" + std::to_string(line) + " start=" + std::to_string(start) +
               " len=" + std::to_string(length) + " cont=" + (continuation ? "1" : "0");
  }
  ReportTestResult(name, passed, detail, allPassed, report, failures);
}
