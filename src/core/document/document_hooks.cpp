// Headless answers of the document roads' slots; see document_hooks.h.
#include "core/document/document_hooks.h"

namespace Document_Core {

int ShowMessage(const std::u16string& title, const std::u16string& text, int flags) {
  if (G_DocumentHooks.messageBox) return G_DocumentHooks.messageBox(title, text, flags);
  // Nobody can answer: an OK box is acknowledged, every question is cancelled (or "No" where
  // there is no Cancel), the answer that changes nothing.
  switch (flags & 0x0F) {
    case kMsgOk: return kAnswerOk;
    case kMsgYesNo: return kAnswerNo;
    default: return kAnswerCancel;
  }
}

void ShowStatusText(const std::u16string& text) {
  if (G_DocumentHooks.setStatusText) G_DocumentHooks.setStatusText(text);
}

}  // namespace Document_Core
