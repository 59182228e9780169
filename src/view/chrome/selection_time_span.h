// The time between the first and the last line of the selection, shown after the status text
// ("Δ: 1.500s") with the timestamp form as the status control's tooltip ("Recognized format:
// Standard DB Log"). The main loop asks on every pass; the texts are those of status_line.h.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

// "Δ: " + whole seconds + "." + three digits of milliseconds + "s" of a difference (its absolute value).
std::u16string SelectionTimeDeltaText(int64_t differenceMs);
// Recomputes both texts from the active session's stream selection: cleared without a session,
// without a stream selection, with a rectangular one, inside one line, or when either end line
// has no timestamp.
void ShowSelectionTimeDelta();
// Stores both texts (trimmed of blanks) and refreshes the status line when they changed.
void SetSelectionTimeDelta(const std::u16string& delta, const std::u16string& format);
void ClearSelectionTimeDelta();
