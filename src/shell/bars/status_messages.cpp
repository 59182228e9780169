// The transient status message; see status_messages.h.
#include "shell/bars/status_messages.h"

#include "cli/cli_process.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "shell/window/control_numbers.h"
#include "shell/wiring/ui_hooks.h"

int64_t StatusClockNow() { return G_StatusClockForTest ? G_StatusClockForTest() : ProgramMilliseconds(); }

void ShowStatusMessage(const std::u16string& text, int64_t durationMs) {
  // An empty message is no message: the status line's fields show at once instead of a blank.
  if (text.empty()) {
    ClearStatusMessage();
    return;
  }
  G_StatusMessage = text;
  G_StatusMessageExpiry = durationMs >= 1 ? StatusClockNow() + durationMs : 0;
  if (Ui::HasGuiContext() && Ui::IsGadget(Gadget_StatusBar)) Ui::SetGadgetText(Gadget_StatusBar, text);
}

bool ReadStatusBarText(std::u16string* text) {
  if (text) text->clear();
  if (!Ui::HasGuiContext() || !Ui::IsGadget(Gadget_StatusBar)) return false;
  if (text) *text = Ui::GetGadgetText(Gadget_StatusBar);
  return true;
}

void ClearStatusMessage() {
  G_StatusMessage.clear();
  G_StatusMessageExpiry = 0;
  UpdateStatusBar();
}

void RefreshExpiredStatusMessage() {
  if (G_StatusMessageExpiry > 0 && StatusClockNow() >= G_StatusMessageExpiry) UpdateStatusBar();
}

int StatusMessageHoldsLine() {
  if (G_StatusMessageExpiry > 0 && StatusClockNow() < G_StatusMessageExpiry) return 1;
  // A running operation's progress is a message without expiry: it stays until the operation ends.
  if (!IsBackgroundOpRunning()) G_StatusMessage.clear();
  G_StatusMessageExpiry = 0;
  return 0;
}
