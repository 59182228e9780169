// Live Tail: a tab follows a file that another program keeps appending to, the way a log is
// watched.
//
// While it is on, PollLiveTail takes what the file gained since the last poll: it is called when
// the file's change watch fires, every 50 ms as a fallback (file systems that never report), and
// by the 2 s external-change watcher. One poll reads, decodes and appends at once, bounded by
// about 8 ms of work (reading stops at half of it); what is left is taken by the next poll.
// UTF-8 is never split: the bytes of an incomplete sequence wait in the session's carry. An
// ordinary document keeps its last 100,000 lines (the rolling cap, which lets go of the text it
// cut; the tab then refuses Save over its file), a mapped read-only one grows through its line
// index. Every appended line is checked against the alert rules and joins an active level
// filter under its own number.
//
//   off --ToggleLiveTail--> on, following --scroll away from the end--> on, frozen
//    ^                        |  ^------------scroll back to the end----------+
//    +--ToggleLiveTail / file gone--+
//
// A file is its device and inode: a new file at the path (rotation by rename) or one shorter
// than what was read (truncation) is read again from its start. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

namespace LiveTail {

// One read; a poll reads steps until kReadBudgetMs, half of its budget of about kPollBudgetMs
// (the other half appends, checks and paints what was read).
inline constexpr int64_t kReadStepBytes = 131072;
inline constexpr int64_t kPollBudgetMs = 8;
inline constexpr int64_t kReadBudgetMs = kPollBudgetMs / 2;
inline constexpr int64_t kFallbackPollMs = 50;
inline constexpr int64_t kCapTriggerLines = 102000;
inline constexpr int64_t kCapKeepLines = 100000;
inline constexpr int64_t kHeapTrimLines = 1000000;
inline constexpr int64_t kUnavailableAfterMs = 5000;
inline constexpr int64_t kStatusMs = 2500;

}  // namespace LiveTail

// The poll's clock, steady milliseconds; empty: the steady clock. Tests step it by hand to reach
// the read budget and the unavailable-file delay without waiting.
inline std::function<int64_t()> G_LiveTailClockMs;

// What the poll needs of the editor view, filled at start-up (empty: nothing).
struct LiveTailViewSlots {
  // The view's cached rows from the line on are stale (lines completed or shifted).
  std::function<void(EditorSession*, int64_t fromLine)> dropRowsFrom;
  // Top line at the end, caret at the end of the last line, kept visible.
  std::function<void(EditorSession*)> followEnd;
  // Scroll bars updated and the editor redrawn.
  std::function<void(EditorSession*)> refreshView;
};
inline LiveTailViewSlots G_LiveTailViewSlots;

// Switches Live Tail on or off for the session (null: the active one); 1 when switched, 0 when
// refused (the reason in the status bar).
int ToggleLiveTail(EditorSession* session);
// Takes what the file gained; 1 when the poll ran (also when nothing was new), 0 for a null
// session, an empty path or a negative size.
int PollLiveTail(EditorSession* session, const std::string& path, int64_t size, int64_t date);
// The text of the complete UTF-8 sequences of the carried bytes followed by `bytes`; an
// incomplete sequence at the end is carried to the next call.
std::u16string DecodeLiveTailBytes(EditorSession* session, const unsigned char* bytes, int64_t count);
// The same, appended to `out` (the poll's road: no copy of the bytes without a carry).
void AppendLiveTailBytes(EditorSession* session, const unsigned char* bytes, int64_t count, std::u16string& out);
// The main loop's frame step: polls every tailing session whose watch fired or whose fallback
// interval has passed.
void StepLiveTails();
