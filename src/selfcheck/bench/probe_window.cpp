// The start-up probe window; see probe_window.h.
#include "selfcheck/bench/probe_window.h"

#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"

// Opens short-lived invisible windows for the benchmark modes. The start-up probe reads the clock
// after the flush and before the close, so its value holds no closing time. The toolbar window
// stays open for the caller, which closes it by the same number.
int64_t ShowStartupProbeWindow() {
  const int window = Ui::OpenWindow(Ui::Any, 0, 0, 320, 200, u"bench_startup_probe", Ui::Window_Invisible);
  if (window < 0) return -1;
  Ui::ShowWindow(window, false);
  Ui::FlushToolkit();  // the window is on screen, not only asked for
  const int64_t shown = Ui::EventClockNow();
  Ui::CloseWindow(window);
  return shown;
}

bool OpenHiddenToolbarWindow(int window, const std::u16string& title) {
  // Refusing a number already in use leaves the existing window untouched, and false tells the
  // caller it has nothing to close.
  if (!Ui::EnsureGuiContext() || Ui::IsWindow(window)) return false;
  if (Ui::OpenWindow(window, 0, 0, 800, 600, title, Ui::Window_Invisible) < 0) return false;
  Ui::CreateToolbar(window, 16);
  return true;
}

void CloseProbeWindow(int window) {
  if (Ui::IsWindow(window)) Ui::CloseWindow(window);
}
