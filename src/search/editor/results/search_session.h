// Small shared pieces of the background searches: the active session, the end of a background
// operation's progress text, and the start of a file worker.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

EditorSession* ActiveSearchSession();
// Clears the progress text of the status line and refreshes the status bar.
void ClearTempStatusText();
void DrawSessionTabBar();
bool IsExistingFolder(const std::u16string& path);

// The start of a file worker (Find in Files, Replace in Files), after its task is filled: runs
// `body` on a registered worker thread. When no thread can be had (or `allocated` is false) the
// operation of `token` ends and "<command>: failed to start background worker." (or "... to
// allocate worker task.") is shown; false then. On success the results are cleared, the panel
// shown for `session` and the progress, command states and tab bar updated.
bool LaunchFileWorker(EditorSession* session, int64_t token, const std::u16string& command, bool allocated,
                      std::function<void()> body);
