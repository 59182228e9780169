// The session registry and its forwarders.
#include "shell/startup/session_registry.h"

#include "core/document/recent_files.h"
#include "tests/shell/shell_fixture.h"
#include "view/state/caret_state.h"

namespace {

// Checks how sessions are found by position, pointer and serials, and what the SessionManager
// forwarders answer with and without their hooks. The sessions come from NewTab, share the
// fixture's tab and stand in G_SessionList in the order they were made.
class SessionRegistryTest : public ShellFixture {};

TEST_F(SessionRegistryTest, ForwardersAnswerZeroBeforeRegistration) {
  // The base SetUp has registered the hooks already, so they are emptied again to get the
  // unregistered state.
  G_SessionManagerHooks = SessionManagerHooks{};
  EXPECT_EQ(SessionManager::NewSession(&tab), nullptr);
  EXPECT_EQ(SessionManager::CloseTab(&tab), 0);
  EXPECT_EQ(SessionManager::PromptSaveAll(&tab), 0);
  EXPECT_EQ(SessionManager::ActivateTabIndex(&tab, 0), 0);
  EXPECT_EQ(SessionManager::GetCurrentSession(), nullptr);
  // Both outputs start with leftover values, so the checks prove that the forwarder clears them
  // even when it has nothing to call.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>("junk");
  int64_t length = 99;
  EXPECT_EQ(SessionManager::GetLineRange(nullptr, 0, &bytes, &length), 0);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(length, 0);
}

TEST_F(SessionRegistryTest, PositionsCountAndValidation) {
  EditorSession* a = NewTab();
  EditorSession* b = NewTab();
  EXPECT_EQ(GetSessionAt(-1), nullptr);
  EXPECT_EQ(GetSessionAt(2), nullptr);
  EXPECT_EQ(GetSessionAt(1), b);
  EXPECT_EQ(GetSessionCount(), 2);
  // Creating b did not change the current session: the first one made stays active until
  // SetActiveSession is called.
  EXPECT_EQ(CurrentSession(), a);
  EXPECT_EQ(SessionManager::ValidateSession(b), b);
  EXPECT_EQ(SessionManager::GetCurrentSession(), a);
  DestroyEditorSession(b);
  // The pointer now names a destroyed session and has to come back as null.
  EXPECT_EQ(SessionManager::ValidateSession(b), nullptr);
  EXPECT_EQ(SessionManager::ValidateSession(nullptr), nullptr);
}

TEST_F(SessionRegistryTest, AKeptSessionIsConfirmedByItsSerials) {
  EditorSession* a = NewTab();
  EditorSession* b = NewTab();
  // Taken while b is alive, so the record holds b's serials as well as its address.
  const KeptSession kept = KeepSession(b);
  EXPECT_EQ(ConfirmKeptSession(kept), b);
  // A new session at the freed address must not pass.
  DestroyEditorSession(b);
  EditorSession* c = NewTab();
  KeptSession sameAddress = kept;
  // The pointer is live and in the list, but the serials are still b's. A check by address alone
  // would accept it.
  sameAddress.session = c;  // as if the allocator gave the address back
  EXPECT_EQ(ConfirmKeptSession(sameAddress), nullptr);
  EXPECT_EQ(SessionManager::ValidateSession(sameAddress), nullptr);
  EXPECT_EQ(ConfirmKeptSession(KeepSession(c)), c);
  EXPECT_EQ(ConfirmKeptSession(KeptSession{}), nullptr);
  (void)a;
}

TEST_F(SessionRegistryTest, ActivatingRemembersThePreviousPositionOnce) {
  EditorSession* a = NewTab();
  EditorSession* b = NewTab();
  a->path = "/tmp/registry-a.txt";
  CaretOf(a).caretLine = 7;
  Document_Core::G_FilePositions.clear();
  // The caret line set above makes any stored entry recognizable, and the path gives it a file to
  // belong to.
  SetActiveSession(a, &tab);  // already active: nothing remembered
  EXPECT_TRUE(Document_Core::G_FilePositions.empty());
  SetActiveSession(b, &tab);
  ASSERT_EQ(Document_Core::G_FilePositions.size(), 1u);
  EXPECT_EQ(Document_Core::G_FilePositions.begin()->second.caretLine, 7);
  EXPECT_EQ(tab.activeSession, b);
  // The position table is global and is not part of the fixture's Reset, so the test empties it
  // itself.
  Document_Core::G_FilePositions.clear();
}

}  // namespace
