// The level index job (deferred job kind 6) and the time index job (kind 5) of a log document,
// their scheduling after a load and after edits that move line numbers, and the registration
// of their slots.
//
// Each job runs one step per pump of the deferred-job queue, at most 2 ms of its own work, on
// the GUI thread; on the worker road (log_index_workers.h) a step only starts the run, answers
// its reservation and polls it. A job stamps the content generation it starts on; a job whose
// document was replaced meanwhile ends without publishing, and one whose text an edit gave
// another line count starts over once the edits pause. The running flags (1 template, 2 time,
// 4 level) let one job of a kind run per session; publication goes through MergeLevelIndex.
//
// The time job reserves line count x 10 + 400,000 bytes of the session's index memory while it
// runs (clearing RecordExpandMap and asking once more when refused) and, when it ends, gives
// back all but what the record it published holds.
#pragma once

#include <cstdint>

struct DeferredJob;
struct EditorSession;

inline constexpr int64_t kReindexQuietMicroseconds = 500000;

// After a load: the budget from the file size, the log kind, and for kinds 2, 3, 5 and 6 the
// jobs 6 (priority 1), 4 and 5 (priority 3).
void ScheduleLogIndexingJobs(EditorSession* session);
// After every text change: an edit that changed the line count drops the published index (its
// line numbers are wrong now; readers use the text) and queues the jobs again, to run once no
// edit came for kReindexQuietMicroseconds.
void OnLogTextChanged(EditorSession* session);

void RunLogLevelIndexJob(DeferredJob& job);
void RunLogTimeIndexJob(DeferredJob& job);

// Fills the queue's kind-5 and kind-6 slots and the session hooks the index needs.
void RegisterLogIndexJobs();
