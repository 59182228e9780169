// Driving modal dialogs from a test: a script of steps that the modal loop runs one by one each
// time its queue is empty, with the innermost dialog's window. A step answers true when it is
// done (false: ask again on the next empty turn, to wait for a worker). Once the steps ran out a
// dialog that is still open after a grace period (a worker may still be finishing) gets close
// requests, so a test whose dialog stays open ends and fails instead of hanging.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"

namespace DialogTest {

using Step = std::function<bool(int window)>;

class DialogScript {
 public:
  explicit DialogScript(std::vector<Step> steps) : steps_(std::move(steps)) {
    Ui::SetModalIdleHook([this](int window) {
      if (next_ < steps_.size()) {
        if (steps_[next_](window)) ++next_;
        return;
      }
      const auto now = std::chrono::steady_clock::now();
      if (!outOfSteps_) {
        outOfSteps_ = true;
        since_ = now;
      }
      if (now - since_ < std::chrono::seconds(30)) return;
      ++overrun_;
      Ui::SimulateCloseRequest(window);
    });
  }
  ~DialogScript() { Ui::SetModalIdleHook({}); }
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  size_t StepsRun() const { return next_; }
  bool AllRun() const { return next_ == steps_.size(); }
  int Overrun() const { return overrun_; }

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
  int overrun_ = 0;
  bool outOfSteps_ = false;
  std::chrono::steady_clock::time_point since_;
};

// A step that always advances.
inline Step Do(std::function<void(int window)> f) {
  return [f = std::move(f)](int window) {
    f(window);
    return true;
  };
}

// A step that waits until the innermost dialog has that title (a nested confirmation, or the
// dialog again once it closed), then acts on it.
inline Step InDialog(const std::u16string& title, std::function<void(int window)> f) {
  return [title, f = std::move(f)](int window) {
    if (Ui::GetWindowTitle(window) != title) return false;
    f(window);
    return true;
  };
}

// The n-th gadget (from 0) of that kind in the window, -1 when there is none.
inline int NthGadget(int window, int kind, int n = 0) {
  for (int g : Ui::WindowGadgets(window))
    if (Ui::GadgetKindOf(g) == kind && n-- == 0) return g;
  return -1;
}

// The first gadget of that kind showing that text, -1 when there is none.
inline int GadgetByText(int window, int kind, const std::u16string& text) {
  for (int g : Ui::WindowGadgets(window))
    if (Ui::GadgetKindOf(g) == kind && Ui::GetGadgetText(g) == text) return g;
  return -1;
}

inline void Click(int window, const std::u16string& button) {
  const int g = GadgetByText(window, Ui::Gadget_Button, button);
  if (g >= 0) Ui::SimulateMouse(g, Ui::Mouse_Click, 5, 5);
}

}  // namespace DialogTest
