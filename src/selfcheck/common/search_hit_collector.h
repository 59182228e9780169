// Small probes that self-check suites hand to the code under test: the hit collector given to
// the archive scanners, a cancel probe that always cancels, the archive check's debug log, and
// the count of marked rows of the scroll overview rail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ArchiveHit {
  std::u16string label;
  int64_t line = 0;
  int64_t column = 0;
  std::u16string lineText;
  int64_t length = 0;
  int64_t matchColumn = 0;
};

struct ArchiveHitCollector {
  int64_t count = 0;
  std::vector<ArchiveHit> hits;
  int64_t maxHits = 0;  // 0 or less: no limit
};

// The scanners' callback: stores the hit; 0 (stop) once the maximum is reached, or with no
// collector.
int AddSearchHitToList(void* collector, const std::u16string& label, int64_t line, int64_t column,
                       const std::u16string& lineText, int64_t length, int64_t matchColumn);
int AlwaysCancelCallback(int64_t value);

// The archive check's debug log: "archive_debug.log" beside its working folder. Appends the line
// and CR LF; nothing happens when the file cannot be opened.
std::string ArchiveDebugLogPath();
void ArchiveDebugLog(const std::string& line);

// The view's scroll overview rail: rows with a search mark, a diff mark, the active-diff mark,
// and the progress. All 0 without a rail.
struct OverviewRailCounts {
  int64_t search = 0, diff = 0, activeDiff = 0, progress = 0;
};
int SearchPanel_CountRowFlags(int64_t* search, int64_t* diff, int64_t* activeDiff, int64_t* progress);

// The root under which the archive check keeps its scratch folder: $QUORVEX_DEVROOT, else the
// private temp folder.
std::string ArchiveCheckDevRoot();
