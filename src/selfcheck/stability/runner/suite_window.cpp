// The suite's windows and boxes; see suite_window.h.
#include "selfcheck/stability/runner/suite_window.h"

#include "platform/ui/ui_context.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace {
// Keeps window numbers and runtime flags away from the rest of the suite. Window 0 belongs to the
// suite and window 1 is the main window. OpenSuiteHiddenWindow returns true only when it opened
// window 0 itself, and the caller closes the window only then, so one that already existed is left
// open.
constexpr int kHiddenWindow = 0;
constexpr int kMainWindowNumber = 1;
}  // namespace

bool OpenSuiteHiddenWindow() {
  if (!Ui::EnsureGuiContext() || Ui::IsWindow(kHiddenWindow)) return false;
  return Ui::OpenWindow(kHiddenWindow, 0, 0, 0, 0, u"", Ui::Window_Invisible) == kHiddenWindow;
}

void CloseSuiteHiddenWindow() {
  if (Ui::IsWindow(kHiddenWindow)) Ui::CloseWindow(kHiddenWindow);
}

bool SuiteMainWindowExists() { return Ui::IsWindow(kMainWindowNumber); }

void ShowSuiteMessage(const std::u16string& text, SuiteMessageIcon icon) {
  const int flags = icon == SuiteMessageIcon::kInfo      ? Ui::Msg_IconInfo
                    : icon == SuiteMessageIcon::kWarning ? Ui::Msg_IconWarning
                                                         : Ui::Msg_IconError;
  Ui::MessageRequester(u"Stability suite", text, Ui::Msg_Ok | flags);
}
