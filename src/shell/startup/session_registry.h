// The registry of open editor sessions and the session hook table.
//
// The registry: `G_SessionList` (core/document/session/editor_session.h) holds the sessions in tab order,
// the tab index being the list position; the active-tab record `G_ActiveTab` (one instance, kept
// here in `G_MainTab`) holds the active session. The accessors below read them.
//
// The hook table: modules that sit beside the session manager reach it through the forwarders
// `SessionManager::...` and `Hook_...`. Start-up fills the table once (RegisterSessionHooks); a
// forwarder whose slot is empty answers 0 (GetLineRange also zeroes its
// outputs). This table is apart from the core's own G_SessionHooks.
//
// A session pointer kept across events is confirmed before use. Addresses are reused after a
// session is freed, so a kept session carries its serials (KeptSession) and is confirmed by them.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "core/work/background_op.h"

struct EditorSession;

// The one active-tab record of the editor (G_ActiveTab points here once the window opens).
inline TabContext G_MainTab;

struct SessionManagerHooks {
  std::function<EditorSession*(TabContext*)> newSession;
  std::function<int(TabContext*)> closeAllTabs;
  std::function<int(TabContext*)> promptSaveAll;
  std::function<int(TabContext*, int64_t)> activateTabIndex;
  std::function<int(TabContext*, int64_t)> closeSessionAtIndex;
  std::function<int(TabContext*)> closeTab;
  std::function<EditorSession*()> currentSession;
  std::function<EditorSession*(EditorSession*)> validateSession;
  std::function<int(EditorSession*, int64_t, const unsigned char**, int64_t*)> lineRange;
  std::function<EditorSession*(TabContext*)> tabSession;
};
inline SessionManagerHooks G_SessionManagerHooks;

void RegisterSessionHooks(const SessionManagerHooks& hooks);
// The editor's own procedures in the session hooks (start-up).
void RegisterEditorSessionHooks();

namespace SessionManager {
EditorSession* NewSession(TabContext* tab);
int ActivateSession(TabContext* tab, EditorSession* session);
int CloseAllTabs(TabContext* tab);
int PromptSaveAll(TabContext* tab);
int ActivateTabIndex(TabContext* tab, int64_t index);
int CloseSessionAtIndex(TabContext* tab, int64_t index);
int CloseTab(TabContext* tab);
EditorSession* GetCurrentSession();
EditorSession* ValidateSession(EditorSession* session);
int GetLineRange(EditorSession* session, int64_t line, const unsigned char** bytes, int64_t* length);
EditorSession* GetActiveSession(TabContext* tab);
}  // namespace SessionManager

int Hook_CycleTab(TabContext* tab, int direction);
int Hook_HandleDiffViewKey(int keyCode, int modifiers);
int Hook_NavigateDiffHunk(int direction);

// Registry operations.
TabContext* GetActiveTabContext();
EditorSession* GetTabSession(TabContext* tab);   // G_ActiveTab's session for a null tab
EditorSession* CurrentSession();
// Stores the session in the tab record (G_ActiveTab for null); a different session it held has
// its caret and scroll position remembered first.
void SetActiveSession(EditorSession* session, TabContext* tab);
EditorSession* GetSessionAt(int64_t index);      // null out of range
int64_t GetSessionCount();
EditorSession* ValidateSessionPointer(EditorSession* session);
int ActivateTabAtIndex(TabContext* tab, int64_t index);

// A session pointer held across events, with the serials that identify it.
struct KeptSession {
  EditorSession* session = nullptr;
  int64_t serialA = 0;
  int64_t serialB = 0;
};
KeptSession KeepSession(EditorSession* session);
// The session when it is still open and still the same session (its serials), else null.
EditorSession* ConfirmKeptSession(const KeptSession& kept);
namespace SessionManager {
// A kept session is confirmed by its serials: a new session at a freed address does not pass.
inline EditorSession* ValidateSession(const KeptSession& kept) { return ConfirmKeptSession(kept); }
}  // namespace SessionManager
