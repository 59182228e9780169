// The piece-table self-check's cases that drive the editor's caret and editing commands on real
// sessions: Ctrl+Shift+Home then Delete on a small fixture and on the roadmap fixture (by keys,
// by a drag's selection, undone, Select All), a large prefix replaced, and every input handler
// with no active session. GUI thread; the sessions made are destroyed when the cases end, the
// session active before them active again.
#pragma once

#include <functional>
#include <string>

// Receives one case's name, result and failure detail.
using SessionCaseReport = std::function<void(const char* name, bool passed, const std::string& detail)>;

// The folder the roadmap fixture is read from when the working folder has no "tests/fixtures"
// (tests point it at the source tree). Empty: the working folder only.
inline std::string G_EditingCaseFixtureFolder;
inline constexpr const char* kRoadmapFixtureName = "roadmap_snapshot_ctrl_shift_home_bug.md";

struct TabContext;

// The active tab record, or one of the checks' own made active when the run has none yet.
TabContext* EnsureCheckTabContext();

// Cases 7 to 14; scratch files go to `folder`. Cases whose session cannot be made report nothing.
void RunEditingSessionCases(const std::string& folder, const SessionCaseReport& report);
