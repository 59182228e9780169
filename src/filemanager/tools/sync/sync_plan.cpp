// The synchronisation plan's edits, counters and request; see sync_plan.h.
#include "filemanager/tools/sync/sync_plan.h"

std::string SyncStateLabel(int64_t state) {
  switch (state) {
    case kSyncEqual: return "Equal";
    case kSyncLeftOnly: return "Left Only";
    case kSyncRightOnly: return "Right Only";
    case kSyncNewerLeft: return "Newer Left";
    case kSyncNewerRight: return "Newer Right";
    case kSyncDifferent: return "Different";
    default: return "Unknown";
  }
}

std::string SyncActionLabel(int64_t action) {
  switch (action) {
    case kSyncCopyRight: return "->";
    case kSyncCopyLeft: return "<-";
    case kSyncSkip: return "skip";
    case kSyncDeleteRight: return "del ->";
    case kSyncDeleteLeft: return "del <-";
    default: return "";
  }
}

// Only the ends are trimmed, so a doubled separator inside stays. "\docs\a.txt/" becomes
// "/docs/a.txt/", whose first and last other characters are at 1 and 10, giving the 10 characters
// "docs/a.txt". An empty path or one of separators alone gives "".
std::string NormalizeSyncRelPath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  const size_t first = path.find_first_not_of('/');
  if (first == std::string::npos) return {};
  const size_t last = path.find_last_not_of('/');
  return path.substr(first, last - first + 1);
}

// Counts from zero, so it may be called after any edit and any number of times. Equal items count
// whether selected or not, while copies and deletions count only when selected. A copy adds the
// size of the side it reads: 100 bytes to the right and 40 to the left give CopyCount 2 and
// CopyBytes 140.
void SyncPlanRecount(SyncPlan& plan) {
  plan.CopyCount = plan.CopyBytes = plan.DeleteCount = plan.EqualCount = 0;
  plan.TotalCount = int64_t(plan.Items.size());
  for (const SyncPlanItem& item : plan.Items) {
    if (item.State == kSyncEqual) ++plan.EqualCount;
    if (!item.Selected) continue;
    switch (item.Action) {
      case kSyncCopyRight:
        ++plan.CopyCount;
        plan.CopyBytes += item.LeftSize;
        break;
      case kSyncCopyLeft:
        ++plan.CopyCount;
        plan.CopyBytes += item.RightSize;
        break;
      case kSyncDeleteRight:
      case kSyncDeleteLeft: ++plan.DeleteCount; break;
      default: break;
    }
  }
}

namespace {

// The action a selected "skip" item takes. `equalCopies`: selecting the Equal class re-copies.
int64_t SelectedAction(const SyncPlanItem& item, bool deleteOption, bool equalCopies) {
  switch (item.State) {
    case kSyncRightOnly:
      if (item.HasWarning) return kSyncSkip;
      return deleteOption ? kSyncDeleteRight : kSyncCopyLeft;
    case kSyncNewerRight: return kSyncCopyLeft;
    case kSyncEqual: return equalCopies ? kSyncCopyRight : kSyncSkip;
    case kSyncLeftOnly:
    case kSyncNewerLeft:
    case kSyncDifferent: return kSyncCopyRight;
    default: return kSyncSkip;
  }
}

// Selecting replaces only a "skip": an item already set to "<-" keeps that direction. Deselecting
// forgets it, so selecting again goes by the state. An item may end up selected and still "skip"
// (an Equal one under "All"); the counters and the request both pass over it.
void Select(SyncPlanItem& item, bool on, bool deleteOption, bool equalCopies) {
  item.Selected = on;
  if (!on) item.Action = kSyncSkip;
  else if (item.Action == kSyncSkip) item.Action = SelectedAction(item, deleteOption, equalCopies);
}

}  // namespace

void SyncPlanSelectAll(SyncPlan& plan, bool on) {
  for (SyncPlanItem& item : plan.Items) Select(item, on, plan.DeleteTargetOnly, false);
  SyncPlanRecount(plan);
}

void SyncPlanSelectClass(SyncPlan& plan, int64_t state, bool on) {
  for (SyncPlanItem& item : plan.Items)
    if (item.State == state) Select(item, on, plan.DeleteTargetOnly, true);
  SyncPlanRecount(plan);
}

// Sees one item without its plan, so the plan's counters are stale until the caller runs
// SyncPlanRecount.
void SyncPlanCycleAction(SyncPlanItem& item) {
  switch (item.Action) {
    case kSyncCopyRight:
      item.Action = kSyncCopyLeft;
      item.Selected = true;
      break;
    case kSyncCopyLeft:
      item.Action = kSyncSkip;
      item.Selected = false;
      break;
    case kSyncSkip:
      item.Action = kSyncCopyRight;
      item.Selected = true;
      break;
    // No step leads into a deletion, so once cycled away it comes back only through selecting or
    // the delete option.
    case kSyncDeleteRight:
    case kSyncDeleteLeft:
      item.Action = kSyncSkip;
      item.Selected = false;
      break;
    default: break;
  }
}

void SyncPlanSetDeleteTargetOnly(SyncPlan& plan, bool on) {
  plan.DeleteTargetOnly = on;
  for (SyncPlanItem& item : plan.Items) {
    // The other right-only items lose whatever was chosen by hand: one set to "<-" becomes "del
    // ->" when the option goes on and "skip" when it goes off.
    if (item.State != kSyncRightOnly || item.HasWarning) continue;
    item.Action = on ? kSyncDeleteRight : kSyncSkip;
    item.Selected = on;
  }
  SyncPlanRecount(plan);
}

int64_t BuildSyncOperation(const SyncPlan* plan, FmOperation* op) {
  // A missing plan leaves an existing request untouched; past this point its old contents are
  // dropped.
  if (!plan || !op) return 0;
  *op = FmOperation{};
  op->Kind = kFmSync;
  op->Policy = kFmOverwrite;
  // These name the left and right sessions whatever the direction of the items. A copy to the left
  // therefore carries its own swapped pair of sessions, along with the right file's size and date.
  op->SrcFs = plan->LeftFs;
  op->DstFs = plan->RightFs;
  for (const SyncPlanItem& item : plan->Items) {
    if (!item.Selected) continue;
    if (item.Action == kSyncCopyRight)
      op->SyncItems.push_back({plan->LeftRoot + item.RelPath, plan->RightRoot + item.RelPath, false, plan->LeftFs,
                               plan->RightFs, item.LeftSize, item.LeftModified});
    else if (item.Action == kSyncCopyLeft)
      op->SyncItems.push_back({plan->RightRoot + item.RelPath, plan->LeftRoot + item.RelPath, false, plan->RightFs,
                               plan->LeftFs, item.RightSize, item.RightModified});
  }
  // A deletion needs the plan's option as well as its own selection. The second pass puts it
  // behind every copy, wherever its item lies in the plan.
  if (plan->DeleteTargetOnly) {
    for (const SyncPlanItem& item : plan->Items) {
      if (!item.Selected) continue;
      // A deletion has no source, hence the empty path and null session; the path, session, size
      // and date are those of the file to be removed.
      if (item.Action == kSyncDeleteRight)
        op->SyncItems.push_back(
            {"", plan->RightRoot + item.RelPath, true, nullptr, plan->RightFs, item.RightSize, item.RightModified});
      else if (item.Action == kSyncDeleteLeft)
        op->SyncItems.push_back(
            {"", plan->LeftRoot + item.RelPath, true, nullptr, plan->LeftFs, item.LeftSize, item.LeftModified});
    }
  }
  // May be less than the number of selected items, since a selected "skip" writes nothing.
  return int64_t(op->SyncItems.size());
}
