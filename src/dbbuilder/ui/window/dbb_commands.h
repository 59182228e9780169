// What a DB Builder window does with its events: menu commands and shortcuts (ids 1001 to 1040),
// gadget events, dropped files and the found-set count's event. The commands of the File menu,
// Exit and New Window run here; the record, view, designer and table commands reach their
// views and dialogs as those become part of the window, and until then do nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/forms/session/dbb_session.h"

namespace Dbb {

// The ids without a window shortcut: fields and canvases hand these keys over themselves.
inline constexpr int kDbbCommandRevert = 1005;     // Esc
inline constexpr int kDbbCommandTab = 1030;        // Tab
inline constexpr int kDbbCommandShiftTab = 1031;   // Shift+Tab
inline constexpr int kDbbCommandEnter = 1032;      // Enter

// The found-set count's "finished" event and its type (dbbuilder/data/foundset).
inline constexpr int kDbbCountEvent = 0x10064;

int HandleDbbWindowEvent(int command, DbbSession* session);
int HandleDbbGadgetEvent(int64_t gadget, int eventType, DbbSession* session);
// Files dropped on the window or one of its gadgets: while the form view shows, an attachment
// field's canvas attaches the first.
void HandleDbbWindowDrop(int64_t gadget, const std::vector<std::u16string>& files, DbbSession* session);
// A timer of the window: the quick find's pause ran out.
void HandleDbbWindowTimer(int timer, DbbSession* session);
// A count the window asked for has finished: the counter shows it.
void HandleDbbCountEvent(DbbSession* session);

}  // namespace Dbb
