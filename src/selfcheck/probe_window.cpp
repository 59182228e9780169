// The start-up probe window; see probe_window.h.
#include "selfcheck/probe_window.h"

#include "cli/cli_process.h"
#include "platform/ui/ui_simulate.h"
#include "platform/ui/ui_windows.h"

int64_t ShowStartupProbeWindow() {
  const int window = Ui::OpenWindow(Ui::Any, 0, 0, 320, 200, u"bench_startup_probe", Ui::Window_Invisible);
  if (window < 0) return -1;
  Ui::ShowWindow(window, false);
  Ui::FlushToolkit();  // the window is on screen, not only asked for
  const int64_t shown = ProgramMilliseconds();
  Ui::CloseWindow(window);
  return shown;
}
