// The macro engine's tests: a clean macro state and hotkey, and host slots that log what playback
// asked of the editor instead of doing it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/session/editor_session.h"
#include "core/text/hotkey_text.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "scripting/macros/macro_state.h"
#include "scripting/macros/macro_step_list.h"

namespace QuorvexTest {

// Runs the real macro engine against a throwaway session and records its requests as strings.
// SetUp resets the macro state, makes a new session the active one and fills the host slots with
// lambdas that append to log_ and statuses_. Tests then fill MacroSteps by recording or with the
// step builders, play them and compare the logs. The engine's state is global, so TearDown resets
// it and puts back the saved slots before the session is freed.
class MacroFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMacroState();
    MacroCurrentStep = 0;
    savedSlots_ = G_MacroHostSlots;
    G_MacroHotkeyText = u"Ctrl+Shift+M";
    G_MacroHotkeyKey = G_MacroHotkeyCtrl = G_MacroHotkeyShift = G_MacroHotkeyAlt = 0;
    InitMacroHotkey();
    session_ = new EditorSession;
    ResetEditorSession(session_);
    tab_.activeSession = session_;
    G_ActiveTab = &tab_;
    MacroHostSlots& h = G_MacroHostSlots;
    // Emptying the table leaves the slots not set below empty; a test that needs pumpWindowEvents
    // assigns it itself.
    h = {};
    h.runReplayCommand = [this](int64_t id) { log_.push_back("command " + std::to_string(id)); };
    h.runKeyAction = [this](MacroKeyAction action, int64_t key, int extend) {
      log_.push_back("key " + std::to_string(int(action)) + " " + std::to_string(key) + " " + std::to_string(extend));
      return 1;
    };
    h.typeText = [this](EditorSession*, const std::u16string& text) {
      log_.push_back("type " + Utf16ToUtf8(text));
      // With acceptTyping_ at 0 the editor refuses the character, which ends a playback.
      return acceptTyping_;
    };
    h.status = [this](const std::u16string& text, int64_t ms) {
      statuses_.push_back(Utf16ToUtf8(text) + (ms ? " @" + std::to_string(ms) : ""));
    };
    // Esc depends on log length, not time: with escapeAfter_ at 2 it shows as soon as two requests
    // are logged.
    h.escapePressed = [this] { return escapeAfter_ >= 0 && int(log_.size()) >= escapeAfter_ ? 1 : 0; };
    h.installHotkey = [this] { ++hotkeyInstalls_; };
  }
  void TearDown() override {
    ResetMacroState();
    MacroCurrentStep = 0;
    // The lambdas hold this fixture's address, so they must leave the global table before the
    // fixture dies.
    G_MacroHostSlots = savedSlots_;
    G_ActiveTab = nullptr;
    G_MacroHotkeyText = u"Ctrl+Shift+M";
    G_MacroHotkeyKey = G_MacroHotkeyCtrl = G_MacroHotkeyShift = G_MacroHotkeyAlt = 0;
    InitMacroHotkey();
    FreeEditorSession(session_);
  }
  static MacroStep Command(int64_t id, std::u16string text = {}) {
    MacroStep s;
    s.kind = kMacroCommandStep;
    s.commandId = id;
    s.text = std::move(text);
    return s;
  }
  static MacroStep Key(int64_t key, int shift = 0, int ctrl = 0, int alt = 0) {
    MacroStep s;
    s.kind = kMacroKeyStep;
    s.virtualKey = key;
    s.shift = shift;
    s.ctrl = ctrl;
    s.alt = alt;
    return s;
  }
  static MacroStep Char(char16_t c) {
    MacroStep s;
    s.kind = kMacroCharStep;
    s.character = c;
    s.text = std::u16string(1, c);
    return s;
  }
  // The step editor's summary lines after "Steps: N".
  static std::string Summary() { return Utf16ToUtf8(MacroStepsSummary(kMacroEditorListedSteps)); }

  EditorSession* session_ = nullptr;
  TabContext tab_;
  MacroHostSlots savedSlots_;
  std::vector<std::string> log_, statuses_;
  int acceptTyping_ = 1;
  int escapeAfter_ = -1;  // Esc shows once the log holds this many entries; -1 never
  int hotkeyInstalls_ = 0;
};

}  // namespace QuorvexTest
