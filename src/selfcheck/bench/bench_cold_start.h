// The cold-start benchmark's verdict and reports (--bench-cold-start): the time from the start
// tick to the probe window is judged against 250 ms; the key=value report and, with a path, a JSON
// report (UTF-8, CR LF lines) are written for a failing run as well.
#pragma once

#include <string>

// 1 (PASS) when coldStartMs is at most 250.0. report may be null; an empty jsonPath writes none.
int RunBenchColdStart(const std::string& jsonPath, std::string* report, double coldStartMs);
// The JSON text of the report at the given local time text ("2026-01-31T09:05:00").
std::string ColdStartJson(int passed, double coldStartMs, const std::string& timestamp);
