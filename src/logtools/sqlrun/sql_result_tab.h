// The tab a query result opens in: a new untitled CSV tab in grid mode with a frozen header.
#pragma once

#include <string>

struct EditorSession;

// A result up to kSqlResultReadWholeBytes is read whole into the new tab (UTF-8, LF) and, when
// removeFolder is set, its folder removed at once; a larger one goes through the program's open
// road (time-sliced, mapped when very large) as a tab of the result file, which stays in the
// private temp folder (the tab reads it, and a save writes it). Null when no tab could be made or
// the file could not be read.
EditorSession* OpenSqlResultTab(const std::string& resultPath, bool removeFolder);
