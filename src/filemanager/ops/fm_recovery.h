// After a crash: the journals an interrupted operation left behind, cleaned up at the next start,
// and the question a transfer asks before it resumes.
//
// Recovery trusts no path in a journal. It reads only our own journals (regular files of this
// user, not links, not locked by a running operation of any process) and acts only on local
// targets of "in-progress" items that lie inside the journal's "dst_dir" (copy, move), that are
// its rename target or one of its "sync_items" targets, with every folder on the way resolved:
// never "/", the home folder or a link (a link is left alone, so is a folder that is not empty).
// A target that did not exist before is removed only while its local source still exists: once
// a move's data step is done the target is the file. Temps of an interrupted copy beside a
// target go too. Remote targets are never touched, only listed.
#pragma once

#include <cstdint>
#include <string>

// Processes every leftover journal: cleans up, adds "recovery_summary", moves it to
// "recovered/". Answers how many were processed.
int RecoverFmJournals();
// The remote partial targets the last recovery found, one per line.
std::string FmRecoveredRemoteTargets();
// What the last recovery found of operations a crash cut short (journals with an item still "in
// progress") and the partial local targets it removed. An operation that ended with failed items
// was reported when it ended and counts in neither.
struct FmRecoveryCounts {
  int64_t interrupted = 0;
  int64_t removed = 0;
};
FmRecoveryCounts FmLastRecoveryCounts();
// 1 when an unfinished item ("in-progress", "interrupted" or "failed") of the same source and
// target exists whose recorded source time is at least 1 and equals `wantedTime`; its recorded
// time and size go through the pointers (each may be null). The journal folder is searched
// before its recovered folder.
int FM_CheckJournals(const std::string& src, const std::string& dst, int64_t* srcMtime, int64_t* srcSize,
                     int64_t wantedTime);
