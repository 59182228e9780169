// The start-up visibility report; see startup_reports.h.
#include "selfcheck/frame/startup_reports.h"

#include <string>

#include "selfcheck/frame/mode_result.h"

// Start-up passes what it saw of the main window, and the mode passes only if both values are
// non-zero; the two lines then show which half failed, through the shared result path.
void ReportStartupVisibility(CliOptions& options, int createdHidden, int visibleNow) {
  const int passed = createdHidden && visibleNow;
  const std::string after = "was_created_invisible=" + std::to_string(createdHidden ? 1 : 0) +
                            "\r\nis_revealed_visible=" + std::to_string(visibleNow ? 1 : 0) + "\r\n";
  FinishModeRun(options, DefaultModeText("test-startup-visibility", passed, {}, after), passed,
                "test-startup-visibility", ModePattern::StrictLog);
}
