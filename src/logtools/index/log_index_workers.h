// The worker road of the level and time index jobs: when a document's lines are immutable bytes
// (a mapped large file, or a piece table that still holds its unedited mapped original), the
// scan runs on worker threads over chunks cut at line starts, and the job's GUI steps only poll.
//
// The workers map the file themselves (they never touch the session, whose mapping may go away
// with it) and read it under the mapped-read guard: a file cut short under them ends the run
// without a record. Lines end as the session's own line accessor ends them: at LF in a mapped
// large file (a CR before it is dropped), at LF, CR LF or a lone CR in a piece table. A line is
// read up to kLineBytesLimit bytes, as on the sliced road.
//
// Chunks of LF-ended lines are read in 32-byte blocks, without a search for each line's end: the
// level job classifies them there (ClassifyLogLevelLines), and the time scans learn which lines
// are epoch-free (MarkTimestampBlocks).
//
// The time job's run: count the lines of every chunk (with each chunk's first and last
// timestamp, and for LF-ended lines the LFs before every 2 KiB, so that the sampling jumps to
// its lines), sample the deltas, wait for the GUI step to reserve the index memory for that
// many lines (with the level job's record when it has published), then scan the chunks for gaps
// and the histogram and join them in file order: a gap across a chunk boundary comes from the
// previous chunks' last timestamp. A scan that starts before the level job has published does
// not wait for it: it keeps each line's histogram bucket (one byte a line), then asks for the
// level record and counts its ERROR and FATAL lines into those buckets; only when no record
// comes does it read the lines once more for their levels.
//
// The level filter's run (kFilter) reads every line once, as the level job does, and hands over
// the ascending numbers of the lines whose level is in its mask (LevelFilterScanLines).
//
// Threads: created and polled by the GUI thread; the record is freed there (which cancels and
// joins the run).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/text/log_timestamps.h"
#include "platform/os/mapped_file.h"

struct EditorSession;
struct LogLevelIndex;

struct LogIndexWorkers {
  enum Job { kLevels, kTimes, kFilter };
  Job job = kLevels;
  int64_t generation = 0;
  CivilDate today{};
  Platform_Files::MappedFileView view;  // the run's own mapping
  int64_t begin = 0, end = 0;           // the text's bytes in the view
  bool lfOnly = false;
  int64_t expectedLines = 0;            // the session's line count when it is final, else 0
  // The time job: the record the level job published for the same document (null: classify);
  // its level map and lists are taken over instead of being built again. Set by the GUI step
  // under `mutex` before it answers.
  std::shared_ptr<const LogLevelIndex> knownLevels;
  int64_t filterMask = 0;               // kFilter: the level mask of the lines it hands over
  std::atomic<int> cancel{0};
  std::atomic<int> finished{0};
  std::atomic<int64_t> bytesDone{0};    // progress: bytes of the chunks scanned so far         // 1 once the thread has ended (joined by the GUI)
  // The time job's reservation: the run asks with the line count, the GUI step answers (and
  // sets knownLevels before it does).
  std::mutex mutex;
  std::condition_variable answered;
  std::atomic<int64_t> linesCounted{-1};  // set when the count is in
  int permit = 0;                          // under mutex: 1 go on, -1 stop
  // The time job's scan runs while the level job still does: it then asks for the levels
  // once its times are in, and the GUI step answers (knownLevels set, or left null) when the
  // level job has ended.
  std::atomic<int> levelsWanted{0};
  int levelsAnswered = 0;                  // under mutex
  // What the run hands over (read after `finished`).
  std::shared_ptr<LogLevelIndex> index;
  std::vector<int64_t> filterLines;      // kFilter
  bool filterDone = false;               // kFilter: the lines are complete (not canceled, no failure)
  int64_t lineCount = 0;
  std::thread thread;
  ~LogIndexWorkers();
};

// Off: every job takes the sliced road (tests compare the roads).
inline bool G_LogIndexWorkerRoad = true;

// A run for the session's document when its lines are immutable bytes; null otherwise (the job
// then takes the sliced road). GUI thread.
std::unique_ptr<LogIndexWorkers> StartLogIndexWorkers(EditorSession* session, LogIndexWorkers::Job job,
                                                      int64_t generation, CivilDate today, int64_t filterMask = 0);
// The GUI step's answer to a run waiting for its reservation.
void AnswerLogIndexWorkers(LogIndexWorkers& workers, bool go);
