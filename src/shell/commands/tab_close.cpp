// Closing tabs; see tab_close.h.
#include "shell/commands/tab_close.h"

#include <algorithm>

#include "core/document/document_hooks.h"
#include "core/document/io/document_save.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "tabular/state/session_export_cancel.h"
#include "core/work/background_op.h"
#include "shell/startup/session_registry.h"
#include "tabular/editor/grid/csv_cell_edit.h"

// Closes tabs one at a time, settling unsaved changes before a session is destroyed, and resets
// the last session instead of destroying it. CloseAllTabs closes through SessionManager until one
// session remains, then empties that one itself.
int CloseEditorTab(TabContext* tab) {
  if (!tab || !tab->activeSession) return 0;
  if (IsBackgroundOpRunning()) return 0;
  EditorSession* s = tab->activeSession;
  // Committed before the save question, so that the question covers the cell's new text.
  if (TableModeOf(s).CsvEditModeActive) CommitCsvCellEdit(s);
  if (!Document_Core::PromptSaveChanges(s)) return 0;
  if (GetSessionCount() <= 1) {
    CancelSessionExport(s);  // the tab is gone for the user although its record stays
    ResetSessionToNewDocument(s);
    return 1;
  }
  const int64_t index = GetSessionIndex(s);
  // Worked out while the closed session still has an index. Closing index 3 of 4 gives min(3, 2) =
  // 2, the new last tab.
  const int64_t next = std::max<int64_t>(0, std::min<int64_t>(index, GetSessionCount() - 2));
  DestroyEditorSession(s);
  tab->activeSession = nullptr;
  EditorSession* chosen = GetSessionAt(next);
  if (!chosen) chosen = GetSessionAt(0);
  if (!chosen) chosen = SessionManager::NewSession(tab);
  if (chosen) SetActiveSession(chosen, tab);
  if (Document_Core::G_DocumentHooks.refreshAfterTabSwitch) Document_Core::G_DocumentHooks.refreshAfterTabSwitch(nullptr);
  return 1;
}

int CloseAllTabs(TabContext* tab) {
  if (!tab || IsBackgroundOpRunning()) return 0;
  // A refused close ends the loop, which would otherwise repeat the same question.
  while (GetSessionCount() > 1)
    if (!SessionManager::CloseTab(tab)) return 0;
  EditorSession* last = GetSessionAt(0);
  if (!last) return 1;
  if (!Document_Core::PromptSaveChanges(last)) return 0;
  CancelSessionExport(last);
  ResetSessionToNewDocument(last);
  return 1;
}
