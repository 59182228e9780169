// A folder comparison on a worker thread, one at a time, so that the window never waits for the
// walks (or for an FTP server). The worker fills a private plan, posts Event_SyncCompareDone
// (carrying no data) once when it ends, whatever the outcome, and the window takes the plan with
// TakeSyncCompareResult. The sessions of the two sides belong to the worker until that event.
#pragma once

#include <string>

#include "filemanager/tools/sync/sync_plan.h"

enum SyncCompareEventId : int { Event_SyncCompareDone = 0x1001c };

// 1 when a worker was started; 0 while one runs or when no thread can be made.
int StartSyncCompare(const std::string& left, const std::string& right, FtpSession* leftFs, FtpSession* rightFs);
void CancelSyncCompare();
bool IsSyncCompareRunning();
// Waits until the worker has ended (its event is posted before). GUI thread or tests.
void WaitSyncCompareEnded();
// The ended run's outcome: 1 compared (the plan moved into `plan`), 0 failed or cancelled (with
// `cancelled` telling which). 0 as well while a run goes on.
int TakeSyncCompareResult(SyncPlan& plan, bool* cancelled = nullptr);
