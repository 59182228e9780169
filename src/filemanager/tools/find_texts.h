// The texts Find Files shows in its dialog's status line and in the window's status line.
#pragma once

#include <cstdint>
#include <string>

// "Scanning (n files): m matches found" + " - " + the file part of the path when there is one.
std::u16string FindDialogProgressText(int64_t scanned, int64_t matches, const std::string& path);
// "Search complete: m matches found.", "Search cancelled (m matches found)." or
// "Search failed or aborted (m matches found)." by status.
std::u16string FindDialogDoneText(int64_t status, int64_t matches);
// "Searching: n scanned, m matches".
std::u16string FindStatusProgressText(int64_t scanned, int64_t matches);
// "Search finished: m matches found", "Search cancelled (m matches found)" or
// "Search failed (m matches found)" by status.
std::u16string FindStatusDoneText(int64_t status, int64_t matches);
