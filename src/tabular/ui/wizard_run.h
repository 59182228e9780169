// Running a data-tool wizard (split / merge, compare) as a modal window owned by the editor's
// main window: its own events go to its handler; other windows' worker events are applied by the
// editor at once, so no tab stops hearing from its worker while the wizard is open. GUI thread.
#pragma once

#include <functional>

namespace Ui {
struct UiEvent;
}

struct WizardRun {
  int window = -1;                                    // open
  std::function<int(const Ui::UiEvent&)> onEvent;     // the wizard window's events; a Ui::Modal_* answer
  std::function<bool()> keepOpen;                     // asked each turn; false ends the wizard
  std::function<void(int window)> probe;              // tests: each idle turn, then -1 once closed
};

// Runs the wizard to its end, then gives the editor canvas the focus again.
void RunWizardWindow(const WizardRun& run);
