// The folder synchronisation plan: the compared relative paths of two folder trees, each with a
// state and a planned action, the counters the window's summary shows, the edits the window
// makes (select all, select a class, step one item's action, the delete option) and the
// operation request the selected items become.
//
// The left side is the source, the right side the target. A plan is a plain value: it is filled
// by CompareFolders (sync_compare.h), possibly on a worker, and handed to the window thread
// whole; from then on only that thread touches it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filemanager/ops/fm_operation.h"

struct FtpSession;

enum SyncState : int64_t {
  kSyncEqual = 1, kSyncLeftOnly = 2, kSyncRightOnly = 3, kSyncNewerLeft = 4, kSyncNewerRight = 5, kSyncDifferent = 6,
};
enum SyncAction : int64_t { kSyncCopyRight = 1, kSyncCopyLeft = 2, kSyncSkip = 3, kSyncDeleteRight = 4, kSyncDeleteLeft = 5 };

// Dates at most this many seconds apart count as the same.
inline constexpr int64_t SyncTimeTolerance = 2;

struct SyncPlanItem {
  std::string RelPath;        // "/" separated, no leading or trailing "/"
  int64_t LeftSize = 0;       // 0 when there is no left file
  int64_t LeftModified = 0;   // calendar date value (FmEntry::Modified); 0 when none
  int64_t RightSize = 0;
  int64_t RightModified = 0;
  int64_t State = 0;          // SyncState
  int64_t Action = 0;         // SyncAction
  bool Selected = false;
  bool HasWarning = false;
  std::string Warning;
};

struct SyncPlan {
  std::string LeftRoot, RightRoot;   // each ends with "/"
  FtpSession* LeftFs = nullptr;
  FtpSession* RightFs = nullptr;
  bool DeleteTargetOnly = false;
  std::vector<SyncPlanItem> Items;   // collision items, then left walk order, then right-only files
  int64_t CopyCount = 0, CopyBytes = 0, DeleteCount = 0, EqualCount = 0, TotalCount = 0;
};

// "Equal", "Left Only", ... ("Unknown" for any other value); "->", "<-", "skip", "del ->",
// "del <-" ("" for any other value).
std::string SyncStateLabel(int64_t state);
std::string SyncActionLabel(int64_t action);

// "\" becomes "/", leading and trailing "/" go.
std::string NormalizeSyncRelPath(std::string path);

void SyncPlanRecount(SyncPlan& plan);
// Selecting turns a "skip" into the action the item's state calls for: Left Only, Newer Left and
// Different copy to the right, Newer Right copies to the left, Right Only deletes on the right
// with the delete option and otherwise copies to the left, except a case-collision item, which
// stays "skip" (copied to the left it would replace the file its name collapses with). An Equal
// item stays "skip" under "All" and re-copies to the right under its class. Deselecting gives
// "skip". Each ends with a recount.
void SyncPlanSelectAll(SyncPlan& plan, bool on);
void SyncPlanSelectClass(SyncPlan& plan, int64_t state, bool on);
// "->" to "<-" to "skip" to "->"; a deletion becomes "skip". The state is not consulted.
void SyncPlanCycleAction(SyncPlanItem& item);
// Every Right Only item without a warning becomes "del ->" and selected (on) or "skip" (off).
void SyncPlanSetDeleteTargetOnly(SyncPlan& plan, bool on);

// Fills `op` as a synchronisation (kind 5, overwrite) of the selected items: every copy in plan
// order, then, with the delete option, every deletion. The number of items written; 0 without a
// plan or a request.
int64_t BuildSyncOperation(const SyncPlan* plan, FmOperation* op);
