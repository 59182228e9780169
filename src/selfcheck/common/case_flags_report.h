// The ending shared by suites with a fixed number of cases and one flag per case: the closing
// banner on the console and the details text "mode=", "status=", "total_cases=", "passed=",
// "failed=" and "c1=… c2=…" (CR LF after each line).
#pragma once

#include <string>
#include <vector>

// Prints a rule, "<title> Tests Complete: P/N Passed (F Failed)" and a rule, and answers the
// details text; N is the number of flags (flags[i] is case i + 1).
std::string FinishCaseFlagsSuite(const std::string& mode, const std::string& title, int passed, int failed,
                                 const std::vector<int>& flags);
