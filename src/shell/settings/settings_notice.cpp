// Settings notices; see settings_notice.h.
#include "shell/settings/settings_notice.h"

#include "core/document/document_hooks.h"

namespace {

// Shows a notice at once when a main window exists and otherwise queues it here until
// ShowPendingSettingsNotices empties the queue.
std::vector<std::u16string> g_pending;

bool MainWindowExists() {
  // An unset hook counts as no window, so the notice is queued.
  return Document_Core::G_DocumentHooks.mainWindowExists && Document_Core::G_DocumentHooks.mainWindowExists();
}

void Show(const std::u16string& text) {
  Document_Core::ShowMessage(u"Quorvex - settings", text, Document_Core::kMsgOk | Document_Core::kMsgIconWarning);
}

}  // namespace

void ShowSettingsNotice(const std::u16string& text) {
  if (MainWindowExists()) {
    Show(text);
  } else {
    g_pending.push_back(text);
  }
}

void ShowPendingSettingsNotices() {
  std::vector<std::u16string> pending;
  // The queue is emptied before the first box appears, so a notice queued meanwhile cannot disturb
  // the loop.
  pending.swap(g_pending);
  for (const std::u16string& text : pending) Show(text);
}

const std::vector<std::u16string>& PendingSettingsNotices() { return g_pending; }
void ClearPendingSettingsNotices() { g_pending.clear(); }
