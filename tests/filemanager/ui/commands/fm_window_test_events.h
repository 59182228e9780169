// What the file manager window tests share: worker events travel through the window runtime's
// queue (as at start-up) while a test runs, and the test ends in order: a running operation
// stopped and joined, the window closed, the queue drained, the globals reset.
#pragma once

#include <chrono>

#include "core/document/background/worker_events.h"
#include "filemanager/ops/fm_journal.h"
#include "filemanager/ui/dialogs/fm_dialog_records.h"
#include "filemanager/ui/loop/fm_loop.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/input/ui_simulate.h"
#include "tests/filemanager/ui/fm_pump.h"

namespace FmWindowTestEvents {

inline void PostToRuntime(int id, int window, intptr_t data) { Ui::PostEvent(id, window, 0, data); }

// Routes worker events to the runtime; answers the slots to give back to End.
inline WorkerEventQueueSlots Begin() {
  const WorkerEventQueueSlots saved = G_WorkerEventQueue;
  G_WorkerEventQueue.post = PostToRuntime;
  G_WorkerEventQueue.takePending = nullptr;
  ResetFmDialogRecords();
  return saved;
}

// A menu event (a command, a dialog's Return or Esc) handed to the loop as it arrives.
inline void SendMenu(int window, int menu) {
  Ui::UiEvent e;
  e.kind = Ui::Ev_Menu;
  e.window = window;
  e.menu = menu;
  FileManagerLoop(Ui::Ev_Menu, e);
}

// Hands every waiting event to the loop, and the panels' rows made meanwhile.
inline void Pump() { FmTestPump::PumpFileManager(); }

// Hands events to the loop until `done` holds (or a generous bound passes: a hang fails the test).
template <class Done>
bool PumpUntil(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    const int kind = Ui::WaitWindowEvent(20);
    if (kind != Ui::Ev_None) FileManagerLoop(kind, Ui::CurrentEvent());
  }
  Pump();
  return true;
}

// A left click on a dialog's gadget handed to the loop as it arrives.
inline void SendClick(int window, int gadget) {
  Ui::UiEvent e;
  e.kind = Ui::Ev_Gadget;
  e.window = window;
  e.gadget = gadget;
  e.type = Ui::TypeLeftClick;
  FileManagerLoop(Ui::Ev_Gadget, e);
}

inline void End(const WorkerEventQueueSlots& saved) {
  if (FmOperationBusy()) FmCancelOperation();
  FmWaitOperationThread(10000);
  CloseFileManager();
  ActivePanel = 0;
  FmRecoveredJournalCount = 0;
  Ui::FlushToolkit();
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
  }
  G_WorkerEventQueue = saved;
  ResetFmPanels();
  ResetFmDialogRecords();
}

}  // namespace FmWindowTestEvents
