// The find hooks; see find_hooks.h.
#include "core/document/find_hooks.h"

#include "core/work/slot_call.h"

// Forwards find and replace requests from the document code to the slots of G_FindHooks, each
// through CallSlot. No state is kept here, so what a call does depends on the slot filled at that
// moment. Arguments pass through unchanged, and apart from the end of an async find the slot's
// answer is returned as it is.
int64_t Hook_GetFindFlags(EditorSession* s) { return CallSlot(G_FindHooks.getFindFlags, s); }
int64_t Hook_GetFindScope(EditorSession* s) { return CallSlot(G_FindHooks.getFindScope, s); }

// Both outputs are zeroed before the call, so a caller never reads stale values when the slot
// leaves them untouched. Either pointer may be null here, and it is handed on as null.
int Hook_FindMatchInSession(EditorSession* s, int direction, int64_t fromPos, int wrap, int64_t* outPos,
                            int64_t* outLen) {
  if (outPos) *outPos = 0;
  if (outLen) *outLen = 0;
  return CallSlot(G_FindHooks.findMatchInSession, s, direction, fromPos, wrap, outPos, outLen);
}

// Unlike the match search, out is not cleared first; its content is up to the slot.
int Hook_RegexReplaceText(const std::u16string& pattern, const std::u16string& replacement, int64_t findFlags,
                          const std::u16string& subject, std::u16string* out) {
  return CallSlot(G_FindHooks.regexReplaceText, pattern, replacement, findFlags, subject, out);
}

int Hook_ExecuteFindNext(EditorSession* s) { return CallSlot(G_FindHooks.executeFindNext, s); }
int Hook_ExecuteFindPrevious(EditorSession* s) { return CallSlot(G_FindHooks.executeFindPrevious, s); }
int Hook_ExecuteReplace() { return CallSlot(G_FindHooks.executeReplace); }
int Hook_ReplaceAllInDocument() { return CallSlot(G_FindHooks.replaceAllInDocument); }
int Hook_FindAllInDocument(EditorSession* s, int direction) { return CallSlot(G_FindHooks.findAllInDocument, s, direction); }
int Hook_ShowFindInFilesDialog(EditorSession* s) { return CallSlot(G_FindHooks.showFindInFilesDialog, s); }
int Hook_ExecuteReplaceInFilesFromPreview(EditorSession* s, int confirm) {
  return CallSlot(G_FindHooks.executeReplaceInFilesFromPreview, s, confirm);
}
int Hook_BeginAsyncFind(EditorSession* s, int64_t fromPosition, int wrap) {
  return CallSlot(G_FindHooks.beginAsyncFind, s, fromPosition, wrap);
}
// The slot's answer is dropped: the result is 0 whatever happened, so callers cannot read success
// or failure from it.
int Hook_FinishAsyncFind(EditorSession* s) {
  CallSlot(G_FindHooks.finishAsyncFind, s);
  return 0;
}
int Hook_OnFindInFilesDone(EditorSession* s) { return CallSlot(G_FindHooks.onFindInFilesDone, s); }
