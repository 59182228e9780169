// The session registry and the hook forwarders; see session_registry.h.
#include "shell/startup/session_registry.h"

#include <algorithm>

#include "core/document/io/document_open.h"
#include "core/document/io/document_save.h"
#include "core/document/session/editor_session.h"
#include "core/document/recent_files.h"
#include "search/diff/diff_hunks.h"
#include "shell/commands/tab_close.h"
#include "view/carets/diff_view_keys.h"
#include "view/chrome/tab_strip.h"

namespace {

// A forwarder: the slot's answer, 0 while it is empty.
template <class R, class F, class... A>
R Forward(const F& slot, A&&... args) {
  // Calling an empty std::function would throw; R{} gives 0 for the int forwarders and null for
  // the pointer ones.
  if (!slot) return R{};
  return slot(std::forward<A>(args)...);
}

}  // namespace

// Replaces the whole table, so a caller that wants to change one slot has to start from a copy of
// G_SessionManagerHooks.
void RegisterSessionHooks(const SessionManagerHooks& hooks) { G_SessionManagerHooks = hooks; }

void RegisterEditorSessionHooks() {
  SessionManagerHooks h = G_SessionManagerHooks;  // keeps what an owner registered already
  h.newSession = CreateEditorSession;
  h.closeAllTabs = CloseAllTabs;
  h.promptSaveAll = Document_Core::PromptSaveAllSessions;
  h.activateTabIndex = ActivateTabAtIndex;
  h.closeSessionAtIndex = Document_Core::CloseSessionAtIndex;
  h.closeTab = CloseEditorTab;
  h.currentSession = CurrentSession;
  h.validateSession = ValidateSessionPointer;
  h.lineRange = GetSessionLineBytes;
  h.tabSession = GetTabSession;
  RegisterSessionHooks(h);
}

namespace SessionManager {
EditorSession* NewSession(TabContext* tab) { return Forward<EditorSession*>(G_SessionManagerHooks.newSession, tab); }
// Goes to the global function without a slot. The leading :: is needed: without it the name would
// mean this function, which would call itself forever.
int ActivateSession(TabContext* tab, EditorSession* session) { return ::ActivateSession(tab, session); }
int CloseAllTabs(TabContext* tab) { return Forward<int>(G_SessionManagerHooks.closeAllTabs, tab); }
int PromptSaveAll(TabContext* tab) { return Forward<int>(G_SessionManagerHooks.promptSaveAll, tab); }
int ActivateTabIndex(TabContext* tab, int64_t index) {
  return Forward<int>(G_SessionManagerHooks.activateTabIndex, tab, index);
}
int CloseSessionAtIndex(TabContext* tab, int64_t index) {
  return Forward<int>(G_SessionManagerHooks.closeSessionAtIndex, tab, index);
}
int CloseTab(TabContext* tab) { return Forward<int>(G_SessionManagerHooks.closeTab, tab); }
EditorSession* GetCurrentSession() { return Forward<EditorSession*>(G_SessionManagerHooks.currentSession); }
EditorSession* ValidateSession(EditorSession* session) {
  return Forward<EditorSession*>(G_SessionManagerHooks.validateSession, session);
}
int GetLineRange(EditorSession* session, int64_t line, const unsigned char** bytes, int64_t* length) {
  // Written out instead of using Forward, because the outputs must be reset as well. Either output
  // pointer may be null on this path.
  if (!G_SessionManagerHooks.lineRange) {
    if (bytes) *bytes = nullptr;
    if (length) *length = 0;
    return 0;
  }
  return G_SessionManagerHooks.lineRange(session, line, bytes, length);
}
EditorSession* GetActiveSession(TabContext* tab) { return Forward<EditorSession*>(G_SessionManagerHooks.tabSession, tab); }
}  // namespace SessionManager

int Hook_CycleTab(TabContext* tab, int direction) { return CycleActiveTab(tab, direction); }
int Hook_HandleDiffViewKey(int keyCode, int modifiers) { return HandleDiffViewKey(keyCode, modifiers); }
int Hook_NavigateDiffHunk(int direction) { return NavigateDiffHunk(direction); }

TabContext* GetActiveTabContext() { return G_ActiveTab; }

EditorSession* GetTabSession(TabContext* tab) {
  // Null is still answered when G_ActiveTab is not set either.
  if (!tab) tab = G_ActiveTab;
  return tab ? tab->activeSession : nullptr;
}

EditorSession* CurrentSession() { return G_ActiveTab ? G_ActiveTab->activeSession : nullptr; }

void SetActiveSession(EditorSession* session, TabContext* tab) {
  if (!tab) tab = G_ActiveTab;
  if (!tab) return;
  EditorSession* previous = tab->activeSession;
  // The position is saved before the new session is stored. The previous one is first looked up
  // among the open sessions, since it may have been closed while the tab still held its pointer.
  // Storing the same session again saves nothing.
  if (previous && previous != session && FindOpenSession(previous)) Document_Core::SaveFilePosition(previous, "");
  tab->activeSession = session;
}

EditorSession* GetSessionAt(int64_t index) {
  // Tested while still signed, since -1 cast to size_t would become a huge index. With three
  // sessions open, 0 to 2 are valid and 3 answers null.
  if (index < 0 || index >= int64_t(G_SessionList.size())) return nullptr;
  return G_SessionList[size_t(index)];
}

int64_t GetSessionCount() { return int64_t(G_SessionList.size()); }

// Only the address is compared here, so a pointer held across events belongs in a KeptSession
// instead.
EditorSession* ValidateSessionPointer(EditorSession* session) { return session ? FindOpenSession(session) : nullptr; }

int ActivateTabAtIndex(TabContext* tab, int64_t index) {
  if (!tab) return 0;
  // An index out of range passes a null session on to ActivateSession.
  return SessionManager::ActivateSession(tab, GetSessionAt(index));
}

KeptSession KeepSession(EditorSession* session) {
  if (!session) return {};
  // The serials are read from the session itself, so it must still be open at this point.
  return {session, session->serials.serialA, session->serials.serialB};
}

EditorSession* ConfirmKeptSession(const KeptSession& kept) {
  if (!kept.session) return nullptr;
  // Looks up by the copied serials and never reads through the kept pointer, which may be freed.
  // If a new session took the same address, the old serials do not find it and the answer is null.
  EditorSession* found = FindSessionBySerials(kept.serialA, kept.serialB);
  return found == kept.session ? found : nullptr;
}
