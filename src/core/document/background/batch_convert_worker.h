// The batch encoding and line-ending conversion worker: converts a list of files, or the files of
// a folder walk, one by one through ConvertFileAtomic under a background-operation token of kind
// 10, and reports through three custom events to window 0:
//
//   Event_BatchConvertProgress  percent done (0..100), at most one per 64 files and after the last
//   Event_BatchConvertDone      the BatchConvertTotals; the receiver frees it (FreeBatchConvertTotals)
//   Event_BatchConvertCanceled  the token; nothing is left to free
//
//   collecting --> converting --> done        (exactly one end event per started worker)
//        \______________\______> canceled     (at every check: the token is no longer current)
//
// The worker checks the token before it collects, before every file and before every progress
// event; the file in progress is always finished, so no temporary file is left behind. It owns
// the options record it is given and shares nothing with the GUI thread but the token.
#pragma once

#include <cstdint>
#include <memory>

#include "core/files/file_reencode.h"

enum BatchConvertEventId : int {
  Event_BatchConvertProgress = 0x10015,
  Event_BatchConvertDone = 0x10016,
  Event_BatchConvertCanceled = 0x10017,
};

// The thread body; posts exactly one of the two end events (nothing without options).
void BatchConvertWorker(std::unique_ptr<BatchConvertOptions> options);
// Frees the totals an Event_BatchConvertDone carried (null is fine).
void FreeBatchConvertTotals(BatchConvertTotals* totals);
