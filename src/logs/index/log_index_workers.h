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
// The time job's run reads the bytes once. Before it: the first and last timestamp of the edge
// chunks, and a guess of the gap threshold from pairs of lines at evenly spaced bytes. The one
// pass then gives, per chunk, its lines (for LF-ended lines with the LFs before every 2 KiB, so
// that the sampling jumps to its lines), its first and last timestamp, the deltas above a floor
// under the guess (gap candidates) and each line's histogram bucket as runs of lines. With the
// line count in, it samples the deltas, waits for the GUI step to reserve the index memory for
// that many lines, takes the gaps above the threshold outside the tail zone from the candidates
// and asks for the level job's record (the GUI step answers once that job has ended), whose
// ERROR and FATAL lines it counts into the buckets. The chunks join in file order: a gap across
// a chunk boundary comes from the previous chunks' last timestamp. A chunk is read once more,
// as the single ordered pass reads it, when it had more candidates than a small share of its
// bytes or buckets changing every few lines; all are when a guess was wrong (the threshold
// under the floor, edges that were not the file's) or no level record comes (its levels are
// then classified as well).
//
// The level filter's run (kFilter) reads every line once, as the level job does, and hands over
// the ascending numbers of the lines whose level is in its mask (LevelFilterScanLines).
//
// Threads: started (on a pooled scan helper, else a thread of its own) and polled by the GUI
// thread; the record is freed there (which cancels the run and waits for its end).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/text/timestamps/log_timestamps.h"
#include "platform/os/files/mapped_file.h"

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
  // Lines end at LFs alone unless the bytes hold a lone CR: the run looks before it starts.
  bool lfOnlyUnlessLoneCr = false;
  int64_t expectedLines = 0;            // the session's line count when it is final, else 0
  // The time job: the record the level job published for the same document (null: classify);
  // its level map and lists are taken over instead of being built again. Set by the GUI step
  // under `mutex` before it answers.
  std::shared_ptr<const LogLevelIndex> knownLevels;
  int64_t filterMask = 0;               // kFilter: the level mask of the lines it hands over
  std::atomic<int> cancel{0};
  std::atomic<int> finished{0};         // 1 once the run no longer touches this record
  std::atomic<int64_t> bytesDone{0};    // progress: bytes of the chunks scanned so far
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
  bool onHelper = false;                 // the run is on a pooled helper, else on `thread`
  std::thread thread;                    // joined by the GUI once `finished`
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
