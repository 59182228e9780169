// Shared pieces of the time-sliced searches; see search_session.h.
#include "search/editor/results/search_session.h"

#include "core/buffer/buffer_find.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_status.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "search/editor/results/search_panel.h"
#include "search/editor/results/search_slots.h"
#include "core/text/text_utf.h"
#include "view/wiring/view_calls.h"

#include <sys/stat.h>

// Helpers the background searches share for reading the active session, refreshing status and
// tabs, and starting a worker, where a slot that start-up left empty is skipped.
EditorSession* ActiveSearchSession() { return G_ActiveTab ? G_ActiveTab->activeSession : nullptr; }

void ClearTempStatusText() {
  G_StatusMessage.clear();
  ShellUpdateStatusBar();
}

void DrawSessionTabBar() {
  if (G_SessionHooks.drawTabBar) G_SessionHooks.drawTabBar();
}

bool IsExistingFolder(const std::u16string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a folder counts as one; a path that cannot be
  // examined gives false.
  return !path.empty() && stat(Utf16ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LaunchFileWorker(EditorSession* session, int64_t token, const std::u16string& command, bool allocated,
                      std::function<void()> body) {
  // With `allocated` false the && stops here, so no thread is asked for and `body` is never moved
  // from.
  const bool started = allocated && StartRegisteredWorker([body = std::move(body)](WorkerHandle&) { body(); });
  if (!started) {
    EndBackgroundOp(token);
    UpdateCommandStates();
    SearchStatus(command + (allocated ? u": failed to start background worker." : u": failed to allocate worker task."));
    return false;
  }
  // The earlier results are dropped only once the worker has started, so a failed start leaves
  // them as they were.
  ClearResultsForNewOperation();
  if (G_SearchShellSlots.setResultsPanelVisible) G_SearchShellSlots.setResultsPanelVisible(session, 1);
  FormatProgressStatus();
  UpdateCommandStates();
  DrawSessionTabBar();
  return true;
}
