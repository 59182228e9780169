// The index a log document gets in the background: one record per session, published under the
// session's index mutex and shared by reference (the session holds one reference while it is
// published). The level, time and template jobs each build a record of the content generation
// they ran for; MergeLevelIndex publishes it, keeping what a published record of the same
// generation has and the new one lacks.
//
//   LevelMap / LevelLines     the level job: a level flag per line, the lines of each level
//   Gap* / timestamps         the time job
//   Templates / TopTemplate*  the template job (log_template_index.h): the grouping of lines by
//                             message template and the three most frequent templates
//   RecordBlock               the multi-line record grouping (no job fills it yet)
//
// Memory: a published template table keeps its per-line share of the session's index memory
// budget reserved; the share goes back when the table leaves the session's index.
//
// Threads: records are built and published on the GUI thread; readers hold a reference.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct EditorSession;

struct LevelLineList {
  int64_t Count = 0;
  std::vector<int64_t> Lines;  // ascending, exactly Count long
};

// Lines grouped by template: template n's first line, and per line its template's first line
// and (at a first line) the number of lines of that template.
struct TemplateTable {
  int64_t templateCount = 0;
  std::vector<int64_t> firstLineByNumber;  // templateCount entries
  std::vector<int64_t> countByFirstLine;   // one per line
  std::vector<int64_t> templateOfLine;     // one per line
  int64_t reservedBytes = 0;               // the index memory the table holds
};

struct LogRecordBlock;  // the record grouping's block (no job fills it yet)

struct LogLevelIndex {
  int64_t Generation = 0;  // the content generation it was built for
  std::shared_ptr<LogRecordBlock> RecordBlock;
  std::vector<uint8_t> GapFlags;
  std::vector<int64_t> GapLines;
  int64_t GapCount = 0;
  std::vector<uint8_t> LevelMap;
  LevelLineList LevelLines[6];
  int64_t ErrorHistogram[48] = {};
  int64_t FirstTimestamp = 0, LastTimestamp = 0, SpanMinutes = 0, BucketCount = 0;
  int64_t LargestRecordHeads[3] = {-1, -1, -1};
  int64_t LargestRecordSizes[3] = {0, 0, 0};
  std::unique_ptr<TemplateTable> Templates;
  int64_t TopTemplateLines[3] = {-1, -1, -1};  // first lines, best first (-1 none)
  int64_t TopTemplateCounts[3] = {0, 0, 0};
};

// Job flags of SessionLogLevels::logIndexJobFlags.
inline constexpr int64_t kTemplateJobRunning = 1;
inline constexpr int64_t kTimeJobRunning = 2;
inline constexpr int64_t kLevelJobRunning = 4;

// The generation a record is built for and compared by: the content serial of the session's
// document, new at every load, reload and reset (the session's own serials stay through a load).
int64_t SessionContentGeneration(const EditorSession* session);

// What the log view does after a publication (folded lines, the level filter's lines, the menu
// and command states, the refresh of the active view): the level filter fills it.
struct LevelIndexSlots {
  std::function<void(EditorSession*)> afterMerge;
};
inline LevelIndexSlots G_LevelIndexSlots;

// 1 when published; 0 when refused (a null session or index, a newer generation published, or
// a record built for a document the session no longer holds).
int MergeLevelIndex(EditorSession* session, std::shared_ptr<LogLevelIndex> index);
// Sets or clears a job flag under the session's index mutex; SetLogIndexJobFlag answers 0
// (setting nothing) when the flag was set already.
int SetLogIndexJobFlag(EditorSession* session, int64_t flag);
void ClearLogIndexJobFlag(EditorSession* session, int64_t flag);
