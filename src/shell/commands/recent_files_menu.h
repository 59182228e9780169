// The Recent Files submenu of the File menu (command ids 195..204, never in the command table)
// and the list builder it shares with the welcome page.
//
// The recent files text (core/document/recent_files.h: paths separated by line breaks, newest
// first) is the source; every rebuild rewrites the ten path slots that the main loop's
// OpenRecentFileByMenuId reads through the core's recentMenuPath hook. GUI thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

inline std::array<std::string, 10> G_RecentMenuPaths;

// Up to maxCount paths of the recent files text in its order: lines trimmed, empty ones and
// repeats (normalised paths compared exactly) left out, and with onlyExisting those that name no
// readable file (missing, or a folder). A maximum below 1 counts as 1.
void CollectRecentFiles(std::vector<std::string>& list, int maxCount, int onlyExisting);

// Refills the submenu of the main menu's first menu that holds an item 195..204: one item per
// existing recent file (its file name), or the single greyed "No recent files" (195). Nothing
// when the main menu or that submenu does not exist.
void RebuildRecentFilesMenu();

// Fills the core's Recent menu hooks.
void RegisterRecentFilesMenuHooks();
