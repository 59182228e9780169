// Telling the user about trouble with the settings (an unreadable settings file, a key that
// cannot be opened). The settings are read before any window exists, so a notice raised then
// waits until start-up shows the pending ones over the main window; headless runs never show
// them. GUI thread only.
#pragma once

#include <string>
#include <vector>

// Shows the text in a message box when the main window exists, else keeps it for later.
void ShowSettingsNotice(const std::u16string& text);
// Shows and forgets the notices kept so far (start-up calls it once the window is up).
void ShowPendingSettingsNotices();
// The notices still waiting (tests).
const std::vector<std::u16string>& PendingSettingsNotices();
void ClearPendingSettingsNotices();
