// Self-check probes; see search_hit_collector.h.
#include "selfcheck/common/search_hit_collector.h"

#include <cstdio>
#include <cstdlib>

#include "platform/os/folders.h"
#include "selfcheck/stability/overview_menu_checks.h"

// Supplies callbacks and probes whose answers steer or record the code under test.
// AddSearchHitToList gets its collector as an untyped pointer and answers 1 to go on or 0 to stop;
// the hit that reaches the maximum is still stored, so maxHits = 3 keeps three hits and answers 0
// on the third. The debug log finds its folder through ArchiveCheckDevRoot on each call and opens
// and closes the file for each line.
int AddSearchHitToList(void* collector, const std::u16string& label, int64_t line, int64_t column,
                       const std::u16string& lineText, int64_t length, int64_t matchColumn) {
  auto* c = static_cast<ArchiveHitCollector*>(collector);
  if (!c) return 0;
  ++c->count;
  c->hits.push_back({label, line, column, lineText, length, matchColumn});
  return c->maxHits > 0 && c->count >= c->maxHits ? 0 : 1;
}

int AlwaysCancelCallback(int64_t) { return 1; }

std::string ArchiveCheckDevRoot() {
  const char* env = std::getenv("QUORVEX_DEVROOT");
  // A relative path is ignored, as it would depend on the working folder.
  if (env && env[0] == '/') return env;
  return Platform_Folders::EnsurePrivateTempDir();
}

std::string ArchiveDebugLogPath() { return ArchiveCheckDevRoot() + "/scratch/archive_debug.log"; }

void ArchiveDebugLog(const std::string& line) {
  FILE* f = std::fopen(ArchiveDebugLogPath().c_str(), "abe");
  if (!f) return;
  std::fputs(line.c_str(), f);
  std::fputs("\r\n", f);
  std::fclose(f);
}

int SearchPanel_CountRowFlags(int64_t* search, int64_t* diff, int64_t* activeDiff, int64_t* progress) {
  const OverviewRailCounts c = CountOverviewRailMarkers();
  if (search) *search = c.search;
  if (diff) *diff = c.diff;
  if (activeDiff) *activeDiff = c.activeDiff;
  if (progress) *progress = c.progress;
  return 0;
}
