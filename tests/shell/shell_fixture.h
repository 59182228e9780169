// A fixture for the shell's command tests: fresh hook tables, empty command and handler tables, one tab
// record with its own sessions, the status text captured, and the sessions freed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/document_hooks.h"
#include "core/document/session/command_handlers.h"
#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "scripting/macros/macro_state.h"
#include "search/editor/find/find_options.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_table.h"
#include "shell/startup/session_registry.h"
#include "shell/wiring/shell_hooks.h"

// Gives each test the same process-wide starting state. Reset puts the hook, command, search and
// macro globals back to fixed values, then SetUp points G_ActiveTab at the fixture's own tab and
// registers the shell hooks into the cleared tables. Because the status hook holds a pointer to
// the fixture, TearDown has to reset the tables before the object dies. A derived fixture calls
// this SetUp first and this TearDown last.
class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    G_ActiveTab = &tab;
    RegisterShellHooks();
    // Set after the registration, so this capture is the hook that stands during the test.
    Document_Core::G_DocumentHooks.setStatusText = [this](const std::u16string& t) { status.push_back(t); };
  }
  // Sessions are destroyed while the hooks and G_ActiveTab are still set. The loop relies on each
  // destroy taking its session out of G_SessionList.
  void TearDown() override {
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
    Reset();
  }
  static void Reset() {
    G_CommandServices = CommandServiceSlots{};
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    G_SessionHooks = SessionHooks{};
    G_SessionManagerHooks = SessionManagerHooks{};
    ClearCommandTable();
    ClearCommandHandlers();
    G_ActiveTab = nullptr;
    G_RunningBackgroundKind.store(kOpNone);
    G_FindBarVisible = 0;
    G_RegexAvailable = 1;
    MacroIsRecording = 0;
    MacroSteps.clear();
    MacroRepeatCount = 1;
  }
  EditorSession* NewTab() {
    EditorSession* s = CreateEditorSession(&tab);
    return s;
  }
  std::u16string LastStatus() const { return status.empty() ? u"" : status.back(); }

  TabContext tab;
  std::vector<std::u16string> status;
};
