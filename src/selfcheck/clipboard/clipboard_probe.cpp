// The self-checks' clipboard probe; see clipboard_probe.h.
#include "selfcheck/clipboard/clipboard_probe.h"

#include "core/buffer/clipboard_slot.h"
#include "view/editing/clipboard_edits.h"

// The core's setter may be unset: then the put answers false, and the probe fails without reading
// the clipboard.
bool PutCheckClipboardText(const std::u16string& text) {
  return Document_Core::G_SetClipboardText && Document_Core::G_SetClipboardText(std::u16string(text));
}

bool ClipboardReadsBack() {
  const std::u16string probe = u"QV_CLIPBOARD_PROBE";
  return PutCheckClipboardText(probe) && ReadClipboardTextWithRetry() == probe;
}
