// The transient status message of the status line (control 25) and its expiry: a message shown
// with a duration survives the status refreshes until it expires; one shown without a duration
// stays only until the next refresh. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/document/background/progress_status.h"  // G_StatusMessage, the one text both show

inline int64_t G_StatusMessageExpiry = 0;  // program milliseconds; 0 = no protection

// The clock of the expiry (program milliseconds); tests replace it.
inline int64_t (*G_StatusClockForTest)() = nullptr;
int64_t StatusClockNow();

void ShowStatusMessage(const std::u16string& text, int64_t durationMs);
// The text the status bar's control shows now; false (text left empty) while it does not exist.
bool ReadStatusBarText(std::u16string* text);
// Empties the message and refreshes the status bar.
void ClearStatusMessage();
// Timer 1: once a protected message has expired, the status line gets its normal text again
// (nothing else may refresh it soon, for example right after start-up).
void RefreshExpiredStatusMessage();
// For the status-bar renderer: 1 while a message is protected (the renderer leaves the line as
// it is); at the first refresh at or after the expiry the message is dropped and 0 answered. A
// message while a background operation runs (its progress) is not dropped.
int StatusMessageHoldsLine();
