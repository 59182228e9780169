// The one modal loop of the program's dialogs: the owner disabled, the dialog shown, the dialog's
// events handed to its handler until it ends, the dialog closed and the owner enabled and made
// active again.
//
// Events of other windows meanwhile: the dialog may route them (onOtherEvent). Without a router,
// or where the router keeps them, custom events (found-set counts, workers, the shutdown signal)
// are kept and posted again once the dialog closed, in their order; input, timers and the rest
// of the other windows are stale while the owner is disabled and are dropped.
//
// Tests and self-checks drive a dialog through SetModalIdleHook: it is called with the innermost
// dialog's window each time its loop finds the queue empty, so a script of steps can act on one
// dialog state after another (a step simulates input, the loop handles it, the next step runs).
// GUI thread only.
#pragma once

#include <functional>

#include "platform/ui/input/ui_events.h"

namespace Ui {

// What a handler answers for one event.
enum ModalStep : int {
  Modal_Continue = 0,    // handled (or dropped); the dialog goes on
  Modal_End = 1,         // the dialog ends
  Modal_Keep = 2,        // (other windows' events) kept and posted again after the dialog
  Modal_KeepAndEnd = 3,  // kept, and the dialog ends (the owner is to close: the dialog goes first)
};

struct ModalDialog {
  int window = -1;  // the dialog, open (hidden or shown)
  int owner = -1;   // disabled while the dialog runs; -1 or a closed window: none
  // The dialog window's events. Unset: a close request ends, the rest goes on.
  std::function<int(const UiEvent&)> onEvent;
  // Events of every other window. Unset: custom events are kept, the rest dropped.
  std::function<int(const UiEvent&)> onOtherEvent;
  // Each turn of the loop before it waits (progress of a worker, services); false ends.
  std::function<bool()> onIdle;
  // Called once the dialog is shown, before its first event.
  std::function<void()> onShown;
  int pollMs = 50;  // the longest wait of one turn
};

// Runs the dialog until a handler ends it or its window is gone; then closes the window, enables
// and activates the owner and posts the kept events again.
void RunModalDialog(const ModalDialog& dialog);

// The innermost running modal dialog's window, -1 when none runs.
int CurrentModalWindow();

using ModalIdleHook = std::function<void(int window)>;
void SetModalIdleHook(ModalIdleHook hook);

// The program is to end (a terminate signal), from any thread: every running modal dialog ends
// as if closed (the toolkit's own message boxes and file dialogs too), and every one asked for
// from then on answers at once as an unseen one does. Nothing can wait for an answer any more.
void RequestProgramEnd();
bool ProgramEndRequested();
void ClearProgramEndRequest();  // for tests

}  // namespace Ui
