// Cases 16 to 19 of the scripting self-check: the script members that work on files rather than
// on the open document (app.splitFile and app.mergeFiles, log.generateReport with the log
// report engine and its window, csv.profile and csv.profileColumn, csv.diff). Each case writes
// its fixtures into a folder of its own under the private temp folder, runs short scripts on a
// session of its own and removes the folder again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

// Appends the cases' report lines (CR LF) to *report and clears *allPassed when a case fails.
// `embedded` is the suite's own session (17.C points it at the demo log).
void RunFileApiCases(EditorSession* embedded, const std::function<void(const std::string&)>& print,
                     std::string* report, int64_t* allPassed);
