// Live Tail's per-tab record: where the following of a growing file stands (the bytes read, a
// split UTF-8 sequence carried to the next read, the file's identity, the read failures, whether
// the rolling cap trimmed the document) and the file's change watch.
//
// The record belongs to the log tools; the session holds it among its features' records and
// everything reaches it through LiveTailOf. It sits low in the feature, on the core alone, so
// that the view (which follows the end), the shell (title, toolbar, menu checks) and the search
// tools reach it without the log engine. The core asks about it through LiveTailSlots
// (core/document/session/live_tail_slots.h), which this library fills when it loads; the engines
// that may not include the log tools (tabular, the record grids) ask the same way. GUI thread only.
#pragma once

#include <cstdint>

#include "core/document/session/editor_session.h"
#include "core/document/session/session_feature_state.h"

struct SessionLiveTail final : SessionFeatureState {
  int64_t LiveTailEnabledState = 0;
  int64_t LiveTailFollowState = 1;
  int64_t bytesConsumed = 0;
  int64_t carried[5] = {0, 0, 0, 0, 0};  // up to 4 bytes of a split UTF-8 sequence, then their count
  int64_t crPending = 0;                // the last read ended in CR: an LF next belongs to it
  int64_t fileDevice = -1;              // the file being followed (a new inode at the path: rotation)
  int64_t fileInode = -1;
  int64_t failingSinceMs = -1;          // reads have failed since then (-1: the last one worked)
  int64_t failureShown = 0;
  // The rolling cap deleted the document's first lines: the tab holds only the end of its file,
  // so saving over that file is refused until the tab is loaded again.
  int64_t trimmed = 0;
  int watch = -1;                       // the file's change watch (platform/os/watch), -1 none
  int64_t lastPollMs = 0;

  // Closing the tab closes the file's watch. Defined beside the fill of the core's questions, so
  // every program that makes a record has them answered.
  void OnSessionEvent(EditorSession* session, SessionFeatureEvent event) override;
};

// The name of the record's kind among the session's features' records.
inline constexpr char kLiveTailStateName[] = "logs.tail";

// The tab's live tail record, made with its default values on first use.
inline constexpr SessionFeatureAccessor<SessionLiveTail, kLiveTailStateName> LiveTailOf{};

// Live Tail off with its whole state cleared and its file watch closed; keepTrimmed keeps the
// mark that the tab holds only the end of its file (switching off keeps it, a load clears it).
void ClearLiveTailState(EditorSession* session, int keepTrimmed);
