// The edit guard; see command_available.h.
#include "core/document/session/command_available.h"

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/session/table_mode_slots.h"
#include "core/document/session/live_tail_slots.h"
#include "core/document/session/line_filter_slots.h"

using Document_Core::G_DocumentHooks;

// Answers the first refusal that applies, so a read-only document that is also line-filtered
// reports only the read-only reason. Each text begins with a colon because CheckCommandAvailable
// appends it to the operation name.
std::u16string CommandUnavailableReason(const std::u16string& operationName, EditorSession* session,
                                        int allowedInCsvTableMode) {
  EditorSession* s = GetSessionOrActive(session);
  if (G_DocumentHooks.isSideBySideDiffActive && G_DocumentHooks.isSideBySideDiffActive())
    return u": unavailable in side-by-side diff view.";
  if (IsSessionReadOnly(s)) {
    // The name is compared exactly, so only "Save" gets this exception. Passing it does not end
    // the checks: the line filter, table mode and Live Tail can still refuse.
    const bool chunkSave = operationName == u"Save" && s->largeFile.chunkEditingAllowed && !s->largeFile.chunks.empty();
    if (!chunkSave) return u": unavailable in LFM read-only mode.";
  }
  if (IsSessionLineFiltered(s))
    return u": unavailable while Filter-as-you-type is active.";
  if (s && !allowedInCsvTableMode && G_TableModeSlots.tableModeOn && G_TableModeSlots.tableModeOn(s))
    return u": unavailable in CSV table mode.";
  if (IsLiveTailOn(s)) return u": unavailable while Live Tail is active.";
  return {};
}

// An empty operation name makes this a silent query: a refusal still answers 0, but the status bar
// is left unchanged.
int CheckCommandAvailable(const std::u16string& operationName, EditorSession* session, int allowedInCsvTableMode) {
  const std::u16string reason = CommandUnavailableReason(operationName, session, allowedInCsvTableMode);
  if (reason.empty()) return 1;
  if (!operationName.empty()) Document_Core::ShowStatusText(operationName + reason);
  return 0;
}
