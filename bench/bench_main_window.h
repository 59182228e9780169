// The real main window of the window benchmarks, offscreen, opened as start-up opens it: the
// program's registrations, `tab` the active tab, the main menu built.
#pragma once

#include "app/program_slots.h"
#include "core/document/settings_record.h"
#include "core/work/background_op.h"
#include "core/work/main_thread_calls.h"
#include "platform/ui/ui_context.h"
#include "shell/startup/editor_startup.h"
#include "shell/window/main_window.h"

// false when the window runtime or the window could not be opened.
inline bool OpenBenchMainWindow(TabContext& tab) {
  if (!Ui::EnsureGuiContext()) return false;
  MainThreadCalls::SetMainThread();  // the workers hand their results to this thread
  ConfigSetDefaults();
  FillProgramSlots();
  G_ActiveTab = &tab;
  if (!OpenMainWindow(kMainWindowWidth, kMainWindowHeight)) return false;
  BuildMainMenu();
  return true;
}
