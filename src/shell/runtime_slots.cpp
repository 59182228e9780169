// The core's runtime slots; see runtime_slots.h.
#include "shell/runtime_slots.h"

#include "core/clipboard_slot.h"
#include "platform/ui/ui_clipboard.h"

void FillRuntimeSlots() {
  Document_Core::G_SetClipboardText = [](std::u16string&& text) { return Ui::SetClipboardText(text); };
}
