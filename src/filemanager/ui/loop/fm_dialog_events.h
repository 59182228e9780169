// The file manager loop's handling of the operation worker's events (progress, conflict, end)
// and of the events of its dialog windows. GUI thread only.
#pragma once

#include "platform/ui/input/ui_events.h"

// 1 when the event was one of the operation worker's.
bool HandleFmWorkerEvent(int kind);
// Routes an event of a dialog window; 1 when the event's window is one of the dialogs.
bool HandleFmDialogEvent(int kind, const Ui::UiEvent& event);
