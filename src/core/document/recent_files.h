// Two small memories of the editor: the recent-files list (the last five files opened or saved,
// kept in the settings member "recent_files") and, for this run only, where the caret and the
// scroll position of every file shown were, so that reopening a file puts the view back.
//
// Both identify a file by its normalised absolute path (core/path_identity.h), exactly. The list
// holds normalised paths, newest first, separated by LF. GUI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/text/command_ids.h"

struct EditorSession;

namespace Document_Core {

inline constexpr int kRecentFilesMax = 5;
inline constexpr int64_t kRecentMenuEntries = Cmd_LastRecentFile - Cmd_FirstRecentFile + 1;

// Caret line and column (0-based, column in characters) and the first visible line and column
// of pane 0.
struct FilePositionMemo {
  int64_t caretLine = 0;
  int64_t caretColumn = 0;
  int64_t topLine = 0;
  int64_t firstColumn = 0;
};

inline std::string G_RecentFilesText;  // LF-separated, newest first, at most kRecentFilesMax
inline int G_ConfigDirty = 0;          // the settings file is written at exit when set
inline std::map<std::string, FilePositionMemo> G_FilePositions;

void SetRecentFilesText(const std::string& text);
const std::string& GetRecentFilesText();
void MarkSettingsDirty();

// Puts the file first in the list; 1 when the list changed. 0 for an empty path and for a path
// that names no file (a folder included).
int AddRecentFile(const std::string& path);
// The same for a file the caller has just read, so it is known to exist (no second look at it).
int AddRecentOpenedFile(const std::string& path);

// Opens the Recent menu entry of a command id 195..204 (in a new tab unless the one tab is
// pristine). A vanished file shows "Could not open file (file not found):" and stays listed.
void OpenRecentFileByMenuId(EditorSession* session, int64_t id);
// Opens the welcome page's recent-file link under the point; 1 when a link was hit.
int OpenWelcomeRecentFileAt(EditorSession* session, int x, int y);

// The memo key of a path: its normalised absolute form ("" for an empty path, never stored).
std::string FilePositionKey(const std::string& path);
// Remembers the session's position under `path` (the session's own path when empty).
void SaveFilePosition(EditorSession* session, const std::string& path);
// Applies a remembered position, clamped to the document; 1 when one was applied.
int RestoreFilePosition(EditorSession* session, const std::string& path);

}  // namespace Document_Core
