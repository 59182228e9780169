// The control events of the main window (window 1) and the preferences window (window 2): which
// control answers which event, and the click-away rules that close the floating panels (the
// command palette, the SQL completion popup, the natural-language SQL popup).
//
// Every control event goes through HandleMainWindowGadgetEvent: DB Builder windows get their own
// events; then a character typed on the editor canvas is queued; then the click-away rules; then
// the favourites bar; then the table by control number. The command palette's own controls (27,
// 28) are routed by the palette (command_palette.h) before these. The editor canvas (17) is
// canvas_input.h's; the scroll bars (20, 21, 23, 24) follow their thumb drags from the timer.
// What other modules own (the find bar's options, the results panel, the SQL bar, the favourites bar, DB Builder windows) is reached through ControlEventSlots or the
// command services; an empty slot skips its step. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/input/ui_events.h"

struct EditorSession;

struct ControlEventSlots {
  // DB Builder windows (the window holds a DB Builder session).
  std::function<void(const Ui::UiEvent& event)> handleDbbGadgetEvent;
  // The find bar: its fields and options read into the session.
  std::function<void(EditorSession*)> readFindBarOptions;
  // The SQL bar and its popups (controls 88 to 117): their own routing.
  std::function<void(const Ui::UiEvent& event)> sqlBarControlEvent;
};
inline ControlEventSlots G_ControlEventSlots;

// One gadget event of any window (the main loop's control-event branch).
void HandleMainWindowGadgetEvent(const Ui::UiEvent& event);
// The preview splitter's drag (control 18) is on; ended by a release, a lost focus or exit.
int IsPreviewSplitterDragging();
void EndPreviewSplitterDrag();
