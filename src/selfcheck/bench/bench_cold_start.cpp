// The cold-start benchmark's reports; see bench_cold_start.h.
#include "selfcheck/bench/bench_cold_start.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "core/text/number_text.h"

namespace {

// Never by the process locale: the reports are read by tools.
std::string TwoDecimals(double value) { return FormatDouble(value, 2); }

// The text is 19 characters, like 2026-01-31T09:05:00, so it fits the 32-byte buffer with its
// terminator. It carries no zone offset.
std::string LocalTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local);
  return buffer;
}

// The folder of the path (trailing separators dropped), made when missing (one level).
void MakeReportFolder(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return;
  // For "out/bench//r.json" the cut leaves "out/bench/", which the loop trims to "out/bench". A
  // file directly under the root leaves an empty text, and the folder step below is skipped.
  std::string folder = path.substr(0, slash);
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  struct stat st {};
  if (!folder.empty() && stat(folder.c_str(), &st) != 0) mkdir(folder.c_str(), 0700);
}

}  // namespace

std::string ColdStartJson(int passed, double ms, const std::string& timestamp) {
  // Formatted once, so that the top-level figure and the one under "metrics" cannot differ.
  const std::string value = TwoDecimals(ms);
  return "{\r\n  \"mode\": \"bench-cold-start\",\r\n  \"status\": \"" + std::string(passed ? "PASS" : "FAIL") +
         "\",\r\n  \"timestamp\": \"" + timestamp + "\",\r\n  \"cold_start_ms\": " + value +
         ",\r\n  \"metrics\": {\r\n    \"cold_start_ms\": " + value + "\r\n  }\r\n}\r\n";
}

int RunBenchColdStart(const std::string& jsonPath, std::string* report, double ms) {
  // Judged on the unrounded time: 250.0 passes, while 250.004 fails although two decimals would
  // show 250.00.
  const int passed = ms <= 250.0 ? 1 : 0;
  const std::string text = "mode=bench-cold-start\r\nstatus=" + std::string(passed ? "PASS" : "FAIL") +
                           "\r\ncold_start_ms=" + TwoDecimals(ms) + "\r\n";
  if (!jsonPath.empty()) {
    MakeReportFolder(jsonPath);
    // The verdict rests on the time alone: when the file cannot be opened, the JSON is skipped and
    // the report text and result stay as they are.
    if (std::FILE* f = std::fopen(jsonPath.c_str(), "wb")) {
      const std::string json = ColdStartJson(passed, ms, LocalTimestamp());
      std::fwrite(json.data(), 1, json.size(), f);
      std::fclose(f);
    }
  }
  if (report) *report = text;
  return passed;
}
