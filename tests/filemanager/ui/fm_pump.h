// The file manager window tests' event pump: every waiting event handed to the loop, and then,
// while a panel's rows are being made on a worker (a folder's listing, a mask, a sort), the
// events that bring them, as a user waits to see a folder. A hang ends after 30 s (the test
// then fails on what it finds).
#pragma once

#include <chrono>

#include "filemanager/ui/loop/fm_loop.h"
#include "filemanager/ui/panels/fm_panel_rows.h"
#include "platform/ui/input/ui_events.h"

namespace FmTestPump {

// The loop's quit requests, or-ed.
inline int PumpFileManager() {
  int quit = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    Ui::FlushToolkit();
    for (int kind; (kind = Ui::WaitWindowEvent(0)) != Ui::Ev_None;) quit |= FileManagerLoop(kind, Ui::CurrentEvent());
    if (!AnyPanelRowsPending() || std::chrono::steady_clock::now() > end) return quit;
    const int kind = Ui::WaitWindowEvent(20);
    if (kind != Ui::Ev_None) quit |= FileManagerLoop(kind, Ui::CurrentEvent());
  }
}

}  // namespace FmTestPump
