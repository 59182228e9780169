// The tab a query result opens in: a new untitled CSV tab in grid mode with a frozen header.
#pragma once

#include <string>

struct EditorSession;

// A result up to G_SqlResultReadWholeBytes is read whole into the new tab (UTF-8, LF) and, when
// removeFolder is set, its folder removed at once. A larger one goes through the program's open
// road (time-sliced, mapped when very large): with removeFolder the file moves out of its folder
// (removed at once) and the tab shows it untitled (a save asks for a path) and deletes it when it
// releases its document; without, the file is the caller's and the tab shows it under its path.
// Null when no tab could be made or the file could not be read.
EditorSession* OpenSqlResultTab(const std::string& resultPath, bool removeFolder);
