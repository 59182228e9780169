// The window side of a playback; see macro_playback_window.h.
#include "scripting/ui/macros/macro_playback_window.h"

#include "platform/ui/input/ui_events.h"
#include "scripting/macros/macro_state.h"

void WireMacroPlaybackWindow() {
  MacroHostSlots& h = G_MacroHostSlots;
  h.pumpWindowEvents = Ui::ProcessPendingEvents;
  h.escapePressed = [] { return Ui::EscapePressed() ? 1 : 0; };
  h.clearEscape = Ui::ClearEscapePressed;
}
