// The operation driver: carries out one copy, move, delete, rename or synchronisation and
// reports it item by item in an FmResult.
//
//   FM_RunOperation --validate--> refused (Status 1)
//        |--> synchronise: every item in order, failures recorded, the run goes on
//        |--> delete:  each source in order (Trash batch, or file / tree), stops at a failure
//        |--> rename:  one item
//        `--> copy / move: totals counted first, then each source (file or tree) in order
//
// A failing item ends a copy, move, delete or rename at once (Status 3; a delete that had
// removed earlier sources Status 4); items before it stay done. A cancel (conflict answer 5, or
// the progress callback answering 0) ends the run with Status 2 "Operation cancelled by user"
// before the next entry. The driver never touches a window: progress, questions and the journal
// go through the request's callbacks. It runs on the calling thread and keeps no state.
#pragma once

#include "filemanager/ops/fm_operation.h"

// 1 when the run ends with Status 0. 0 at once, touching nothing, without an operation or result.
int FM_RunOperation(FmOperation* op, FmResult* result);
