// The stability regression suite: one headless run through the editor's own procedures in a
// throw-away session, every deviation a sentence of the failure text.
//
//   precondition (a background operation runs: skipped) -> bootstrap session -> save the editor
//   state -> test session -> scratch folder -> the group table in order (a check may end the run
//   early) -> restore -> toolbar entry -> status, build and telemetry lines -> clean-up
//
// The scratch folder is a new private folder ("quorvex_stability_suite_" and six random
// characters, mode 0700) under the private temp folder, deleted at the end on every path that
// made it. Runs on the main thread before the main window; background work advances only through
// the groups' own pumping.
#pragma once

#include <string>
#include <vector>

#include "selfcheck/stability/runner/suite_entries.h"

// 1 when the run passed, 0 when it failed or was skipped. `details` (may be null) receives the
// skip or bootstrap sentence, or the failure text with the status, build and telemetry lines.
// `interactive` shows the suite's message boxes.
int RunStabilityRegressionSuite(int interactive, std::string* details);
// The same run over the given groups and toolbar entry (tests plant their own).
int RunStabilitySuiteWith(const std::vector<StabilityGroupEntry>& groups, const StabilityGroupEntry& toolbar,
                          int interactive, std::string* details);
