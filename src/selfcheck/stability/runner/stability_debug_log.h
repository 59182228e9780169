// The stability suite's checkpoint log: "stability_debug.log" in the "QuorvexBench" folder of
// the private temp folder (or of the folder a test names), started anew by every run, one line
// per checkpoint ending CR LF. Writing never fails the run: a line that cannot be written is
// dropped.
#pragma once

#include <string>

// The folder the suite makes its scratch folder and its log folder in; "" (the default) is the
// private temp folder. Tests point it at a folder of their own.
inline std::string G_StabilitySuiteParentFolder;

// The parent folder in use; "" when the private temp folder cannot be made.
std::string StabilitySuiteParent();
// "" when there is no parent folder.
std::string StabilityDebugLogPath();
// Empties the log (creating its folder) for a new run.
void StartStabilityDebugLog();
void StabilityDebugLog(const std::string& line);
