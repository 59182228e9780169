// The Markdown preview: one record per editor session that turns the session's Markdown into a
// page file and asks the host to show it in the web view, debounced and cut into one small step
// per timer tick.
//
// A cycle writes the page to a temporary file in the cache folder ("quorvex_preview_cache" in the
// private temp folder), renames it over the session's page file and navigates there:
//
//   phase 0 idle --(unserved request, debounce over, callbacks there)--> 1 render and write
//   1 --written--> 2 rename --ok--> 3 navigate --> 0
//                  2 --failed--> 2 (next tick; the third failure shows the temp page) --> 3
//   a failure in 1 (no folder, no source, write error) or a missing temp page ends the cycle.
//
// | phase | moved on by    | what holds                                                     |
// |-------|----------------|----------------------------------------------------------------|
// | 0     | Preview_Write  | completed token = the token of the last cycle, finished or not |
// | 1     | the same call  | in-flight token = the request token when the cycle began       |
// | 2     | Preview_Write  | the temp page holds the in-flight token's page                 |
// | 3     | Preview_Write  | base URI = the page to show (target, or temp after 3 failures) |
//
// Each request moves the debounce deadline to 300 ms after it (an immediate request waits for
// nothing); requests during a cycle raise the request token, so another cycle follows. A scroll
// sync waits 300 ms and then navigates to the page's line anchor.
//
// The module knows nothing of sessions: the resolver gives the source, the navigate callback
// shows a URI, the reset callback clears a session's preview fields. Every step appends a line to
// "quorvex_preview_trace.log" in the private temp folder; once that reaches 1 MiB it becomes
// "quorvex_preview_trace.log.1" (one older copy kept) and a new one begins.
//
// Time is G_ElapsedMsClock (tests set it). GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

struct PreviewState {
  int64_t key = 0;               // the session's identity; 0 is never a key
  int64_t requestToken = 0;      // +1 on every request
  int64_t inFlightToken = 0;     // the request token when the current cycle began
  int64_t completedToken = 0;    // the in-flight token of the last finished cycle
  int64_t phase = 0;             // 0 idle, 1 render and write, 2 rename, 3 navigate
  int64_t renameRetries = 0;     // failed renames in this cycle
  int64_t debouncePending = 0;
  int64_t debounceDeadline = 0;  // ms; 0 for an immediate request
  int64_t syncPending = 0;
  int64_t syncDeadline = 0;      // ms
  int64_t syncLine = 0;          // 0-based document line, never negative
  std::string tempPath;          // the page being written
  std::string targetPath;        // the page shown
  std::u16string baseUri;        // file URL of the page last written
  std::u16string lastUri;        // the last URI handed to navigate
};

using PreviewResolver = std::function<int(EditorSession*, std::string* source, std::string* styleSheet)>;
using PreviewNavigate = std::function<void(EditorSession*, const std::u16string& uri)>;
using PreviewReset = std::function<void(EditorSession*)>;

inline constexpr int64_t kPreviewDebounceMs = 300;
inline constexpr int64_t kPreviewTraceCapBytes = 1 << 20;

void Preview_SetResolver(PreviewResolver resolver);
void Preview_SetNavigateCallback(PreviewNavigate navigate);
void Preview_SetResetCallback(PreviewReset reset);

void Preview_Request(EditorSession* session, int immediate);
void Preview_ScheduleUpdate(EditorSession* session, int64_t line);
void Preview_Write(EditorSession* session);
void Preview_Terminate(EditorSession* session);
// The record of a key (null for 0); a missing one is appended when `create` is set.
PreviewState* Preview_GetState(int64_t key, int create);
int64_t Preview_SessionKey(const EditorSession* session);

// "quorvex_preview_cache/" in the private temp folder (made when missing), "" without one.
std::string Preview_CacheFolder();
// The trace file's path ("" without a temp folder) and one trace line.
std::string Preview_TracePath();
void Preview_Trace(const std::string& message);

// The page file helpers: a new file (an existing one is removed first, then the file is created
// with O_EXCL, mode 0600) holding the text; and a rename over an existing target.
int WriteUtf8TextFile(const std::string& path, const std::string& text);
bool MoveFileReplace(const std::string& from, const std::string& to);

// Forgets every record and callback (tests).
void Preview_ResetModule();
