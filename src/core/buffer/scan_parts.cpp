// Splitting a scan across cores; see scan_parts.h.
#include "core/buffer/scan_parts.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "core/text/regex_budget.h"

namespace LargeFile_Buffer {

int ScanPartCount(int64_t bytes) {
  int threads = G_IndexScanThreads;
  if (threads <= 0) threads = int(std::min<unsigned>(8, std::max<unsigned>(1, std::thread::hardware_concurrency())));
  const int64_t minPart = std::max<int64_t>(1, G_ScanPartMinBytes);
  return int(std::clamp<int64_t>(bytes / minPart, 1, threads));
}

void RunScanParts(int count, const std::function<void(int)>& part) {
  std::vector<std::thread> helpers;
  std::vector<int> inline_parts;
  // The parts are one search: their matches are charged to the caller's budget.
  RegexBudget* budget = CurrentRegexBudget();
  for (int k = 1; k < count; ++k) {
    try {
      helpers.emplace_back([&part, budget, k] {
        RegexBudgetScope scope(budget);
        part(k);
      });
    } catch (...) {  // no thread to be had: run it here
      inline_parts.push_back(k);
    }
  }
  if (count > 0) part(0);
  for (int k : inline_parts) part(k);
  for (std::thread& t : helpers) t.join();
}

}  // namespace LargeFile_Buffer
