// Macros on the real main window, offscreen, with the program's own registrations: keys typed on
// the canvas and commands chosen are recorded, the macro hotkey plays the macro, and playback
// reaches the dispatcher, the caret moves and the edit queue; the macro prompts and the script
// tab. With QUORVEX_SHOT_DIR set the window is saved there as macro_script.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/text/hotkey_text.h"
#include "shell/settings/hotkeys.h"
#include "core/text/text_utf.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_requesters.h"
#include "scripting/macros/macro_state.h"
#include "scripting/macros/macro_step_list.h"
#include "shell/bars/status_messages.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_states.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "search/state/find_texts_state.h"
#include "view/state/caret_state.h"

namespace {

// Simulated keys and dispatched commands go through window 1, and the tests then read the document
// text, the recorded steps and the status text. Recording, playback and the step editor all share
// the global MacroSteps, so a test either fills it by recording or assigns it directly and then
// runs a command or PlayMacro. After a direct assignment, several tests call UpdateCommandStates
// before ExecuteCommand, because a command's enabled state depends on the steps. Prompts and
// message boxes are answered by a requester hook that works through a queue of prepared texts.
constexpr int kCanvas = 17;

// Puts the macro globals into a known state around each test and holds the prepared answers and
// the log of prompts and messages. The hook set by Answer captures this object, so it must not
// outlive the test.
class MacroWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ResetMacroState();
    G_StatusMessage.clear();
    // The hotkey text and key are globals, and one test changes them to Shift+Alt+F9. They are
    // therefore set again before InitMacroHotkey and the shortcut installation, so that
    // Ctrl+Shift+M plays the macro in every test.
    G_MacroHotkeyText = u"Ctrl+Shift+M";
    G_MacroHotkeyKey = 0;
    InitMacroHotkey();
    InstallMacroHotkeyShortcut();
  }
  void TearDown() override {
    // Removed first, since the hook writes to the answers_, messages_ and prompts_ members of this
    // fixture.
    Ui::SetRequesterHook({});
    ResetMacroState();
    G_MacroHotkeyText = u"Ctrl+Shift+M";
    G_MacroHotkeyKey = 0;
    InitMacroHotkey();
    MainWindowFixture::TearDown();
  }
  static std::u16string Text(EditorSession* s) { return Document_Core::GetText(s->text, 0, Document_Core::GetLength(s->text)); }
  static void Type(char16_t c) {
    // A key event carries both a key code and a text. A lower-case letter maps to its upper-case
    // code, so 'a' (97) becomes 65, while its text stays "a"; other characters use their own value
    // as the code. While recording, one letter therefore gives two steps, a key step and a text
    // step.
    Ui::SimulateKey(1, kCanvas, c >= u'a' && c <= u'z' ? int(c - 32) : int(c), std::u16string(1, c));
    Pump();
  }
  // Sends no text with the key, so a recorded press gives just a key step.
  static void Press(int fullKey) {
    Ui::SimulateKey(1, kCanvas, fullKey);
    Pump();
  }
  // Answers each prompt with the next text (cancel once they run out) and logs every message.
  void Answer(std::vector<std::u16string> answers) {
    answers_ = std::move(answers);
    // The hook stays installed after the command returns, and a later Answer replaces both it and
    // the remaining texts. The two logs are not cleared by Answer, so a test that checks messages_
    // again clears it itself.
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      Ui::RequesterAnswer a;
      // A message box is logged and confirmed without using up a prepared text, so the texts line
      // up with the prompts alone.
      if (call.kind == Ui::Request_Message) {
        messages_.push_back(Utf16ToUtf8(call.title + u": " + call.text));
        a.answer = Ui::Answer_Ok;
      } else if (!answers_.empty()) {
        // Logged only when a text is left to give, so prompts_ counts the answered prompts and
        // leaves out a cancelled one.
        prompts_.push_back(Utf16ToUtf8(call.text));
        a.answer = 1;
        a.texts = {answers_.front()};
        answers_.erase(answers_.begin());
      }
      return a;
    });
  }
  std::vector<std::u16string> answers_;
  std::vector<std::string> messages_, prompts_;
};

// The six steps are two for each letter, one for Enter and one for Find Next; the Ctrl+Shift+R
// presses that start and stop the recording are not among them.
TEST_F(MacroWindow, RecordsTypingKeysAndMenuCommandsThenTheHotkeyPlaysThem) {
  EditorSession* s = Session(u"", 0);
  Ui::SetActiveGadget(kCanvas);
  Press(Ui::KeyCtrl | Ui::KeyShift | 'R');
  ASSERT_EQ(MacroIsRecording, 1);
  Type(u'a');
  Type(u'b');
  Press(Ui::VK_Return);
  // The document holds no "x", so the search leaves the typed text alone, but the step still
  // records the text, as the "(x)" in the summary shows.
  FindTextsOf(s).SearchText = u"x";
  EXPECT_EQ(ExecuteCommand(Cmd_FindNext, &G_QuitRequested), 1);  // Find Next, as the menu runs it
  Press(Ui::KeyCtrl | Ui::KeyShift | 'R');
  ASSERT_EQ(MacroIsRecording, 0);
  EXPECT_EQ(G_StatusMessage, u"Macro: recorded 6 action(s).");
  EXPECT_EQ(MacroStepsSummary(40),
            u"Steps: 6\r\n1. Key A\r\n2. Text 'a'\r\n3. Key B\r\n4. Text 'b'\r\n5. Key Enter\r\n6. Menu 31 (x)");
  EXPECT_EQ(Text(s), u"ab\n");

  Ui::SetActiveGadget(kCanvas);
  Press(Ui::KeyCtrl | Ui::KeyShift | 'M');
  // Playback types at the caret, which stands after the first "ab\n". Each letter appears once
  // although it has two steps: the plain key step inserts nothing and the text step does the
  // typing.
  EXPECT_EQ(Text(s), u"ab\nab\n");
  EXPECT_EQ(G_StatusMessage, u"Macro: playback complete (x1).");
  EXPECT_EQ(MacroSteps.size(), 6u);
}

// As a keyboard sends a chord, Ctrl and Shift go down first, each a key press of its own: a
// modifier pressed alone is no step (the recording ended with "Key Ctrl+#17", "Key Ctrl+Shift+#16").
TEST_F(MacroWindow, ModifiersPressedAloneAreNoSteps) {
  EditorSession* s = Session(u"", 0);
  Ui::SetActiveGadget(kCanvas);
  auto chord = [](int fullKey) {
    Ui::SimulateKeyChord(1, kCanvas, fullKey);
    Pump();
  };
  chord(Ui::KeyCtrl | Ui::KeyShift | 'R');
  ASSERT_EQ(MacroIsRecording, 1);
  Type(u'a');
  Type(u'b');
  // Selects "ab" back to the start of the line, so the Enter that follows replaces it and leaves a
  // single line end.
  chord(Ui::KeyShift | Ui::VK_Home);
  Press(Ui::VK_Return);
  chord(Ui::KeyCtrl | Ui::KeyShift | 'R');
  ASSERT_EQ(MacroIsRecording, 0);
  EXPECT_EQ(MacroStepsSummary(40),
            u"Steps: 6\r\n1. Key A\r\n2. Text 'a'\r\n3. Key B\r\n4. Text 'b'\r\n5. Key Shift+Home\r\n6. Key Enter");
  EXPECT_EQ(G_StatusMessage, u"Macro: recorded 6 action(s).");
  EXPECT_EQ(Text(s), u"\n") << "Enter replaced the selected line";
}

TEST_F(MacroWindow, TheHotkeyDuringARecordingPlaysWithoutRecordingThePlayback) {
  EditorSession* s = Session(u"", 0);
  MacroSteps = {};
  MacroStep z;
  z.kind = kMacroCharStep;
  z.character = 'z';
  z.text = u"z";
  MacroSteps.push_back(z);
  const std::vector<MacroStep> old = MacroSteps;
  Ui::SetActiveGadget(kCanvas);
  MacroIsRecording = 1;  // a recording that keeps the old steps, so the hotkey has one to play
  // The flag and the steps were set directly, so the command states are refreshed before the
  // hotkey is pressed.
  UpdateCommandStates(s);
  Press(Ui::KeyCtrl | Ui::KeyShift | 'M');
  EXPECT_EQ(Text(s), u"z");
  EXPECT_EQ(MacroSteps.size(), 1u) << "neither the hotkey nor what it played was recorded";
  EXPECT_EQ(MacroIsRecording, 1);
}

TEST_F(MacroWindow, PlaybackRunsReplayableCommandsAndEditingKeys) {
  EditorSession* s = Session(u"one two", 0);
  // Builds a step of one kind and fills only the fields that kind uses; ctrl counts for key steps
  // alone.
  const auto step = [](int64_t kind, int64_t value, int ctrl = 0) {
    MacroStep m;
    m.kind = kind;
    if (kind == kMacroCommandStep) m.commandId = value;
    // The comma joins both assignments into one statement, so both depend on the condition.
    if (kind == kMacroKeyStep) m.virtualKey = value, m.ctrl = ctrl;
    if (kind == kMacroCharStep) m.character = value, m.text = std::u16string(1, char16_t(value));
    return m;
  };
  // Trim Trailing Whitespace (584) is not replayed; Select All (28) is; the typed X replaces it.
  MacroSteps = {step(kMacroCommandStep, 584), step(kMacroCommandStep, 28), step(kMacroCharStep, 'X')};
  // Skipping a command that is not replayed does not fail the run, which still returns 1.
  ASSERT_EQ(PlayMacro(1), 1);
  // Without Select All the character would be inserted at the caret, giving "Xone two".
  EXPECT_EQ(Text(s), u"X");
  // Ctrl+Z undoes; a plain Z key does nothing (its letter would come as a typed character).
  MacroSteps = {step(kMacroKeyStep, 'Z')};
  ASSERT_EQ(PlayMacro(1), 1);
  EXPECT_EQ(Text(s), u"X");
  MacroSteps = {step(kMacroKeyStep, 'Z', 1)};
  ASSERT_EQ(PlayMacro(1), 1);
  // Replacing the selection is one undo step, so a single Ctrl+Z brings back the whole text.
  EXPECT_EQ(Text(s), u"one two");
}

TEST_F(MacroWindow, ThePromptsOfTheMacroCommands) {
  EditorSession* s = Session(u"", 0);
  HandleMenuCommand(s, Cmd_EditMacroSteps, 0, &G_QuitRequested);  // the menu item is disabled without steps
  EXPECT_EQ(G_StatusMessage, u"Macro: nothing to edit.");

  MacroStep a;
  a.kind = kMacroCharStep;
  a.character = 'a';
  a.text = u"a";
  MacroSteps = {a, a, a};
  UpdateCommandStates(G_ActiveTab->activeSession);
  // With three steps, "swap 1 9" is out of range and changes nothing, "del 1" leaves two, "frob"
  // is unknown, and "done" ends the editing. An error shows a message and asks again, which makes
  // four prompts; the third already lists two steps.
  Answer({u"swap 1 9", u"del 1", u"frob", u"done"});
  ExecuteCommand(Cmd_EditMacroSteps, &G_QuitRequested);
  EXPECT_EQ(messages_, (std::vector<std::string>{"Edit macro steps: Invalid step indexes.",
                                                 "Edit macro steps: Unknown command."}));
  ASSERT_EQ(prompts_.size(), 4u);
  EXPECT_EQ(prompts_[0].substr(0, 10), "Steps: 3\r\n");
  EXPECT_EQ(prompts_[2].substr(0, 10), "Steps: 2\r\n");
  EXPECT_EQ(G_StatusMessage, u"Macro: steps updated (2).");

  messages_.clear();
  // One above the upper limit of 1000: the value is refused and the count stays at 1.
  Answer({u"1001"});
  ExecuteCommand(Cmd_SetMacroRepeat, &G_QuitRequested);
  EXPECT_EQ(messages_, (std::vector<std::string>{"Macro repeat: Repeat count must be between 1 and 1000."}));
  EXPECT_EQ(MacroRepeatCount, 1);
  // The leading number is read and the words after it are ignored, so this sets 12.
  Answer({u"12 times"});
  ExecuteCommand(Cmd_SetMacroRepeat, &G_QuitRequested);
  EXPECT_EQ(MacroRepeatCount, 12);
  EXPECT_EQ(G_StatusMessage, u"Macro: repeat set to 12");

  messages_.clear();
  // Modifiers without a key are not a hotkey.
  Answer({u"Ctrl+"});
  ExecuteCommand(Cmd_SetMacroHotkey, &G_QuitRequested);
  EXPECT_EQ(messages_, (std::vector<std::string>{"Macro hotkey: Invalid hotkey format."}));
  // Letter case, spaces and the order of modifiers are free on input. The stored text is
  // normalised, with Shift before Alt and no spaces.
  Answer({u"alt + shift + f9"});
  ExecuteCommand(Cmd_SetMacroHotkey, &G_QuitRequested);
  EXPECT_EQ(G_MacroHotkeyText, u"Shift+Alt+F9");
  EXPECT_EQ(G_StatusMessage, u"Macro: hotkey set to Shift+Alt+F9");
}

TEST_F(MacroWindow, SaveRefusesAFindTextOfSeveralLines) {
  Session(u"", 0);
  const std::string path = QuorvexTest::TestDir() + "/m.tmacro";
  // The file exists beforehand so that the test can see the refusal come before anything is
  // written: its content must still be "old" afterwards.
  QuorvexTest::WriteBytes(path, "old");
  MacroStep find;
  find.kind = kMacroCommandStep;
  find.commandId = 31;
  find.text = u"a\r\nb";
  MacroSteps = {find};
  UpdateCommandStates(G_ActiveTab->activeSession);
  Answer({Utf8ToUtf16(path)});
  ExecuteCommand(Cmd_SaveMacro, &G_QuitRequested);
  EXPECT_EQ(messages_, (std::vector<std::string>{
                           "Macro: Could not save macro file: a recorded find text spans several lines."}));
  EXPECT_EQ(QuorvexTest::ReadBytes(path), "old");
}

TEST_F(MacroWindow, TheScriptOpensInANewJavaScriptTabThatOneUndoEmpties) {
  EditorSession* first = Session(u"", 0);
  // No text is prepared, so the hook only logs messages here.
  Answer({});
  ExecuteCommand(Cmd_ShowLastMacroAsScript, &G_QuitRequested);
  EXPECT_EQ(messages_, (std::vector<std::string>{"Macro: No macro has been recorded yet."}));
  EXPECT_EQ(G_ActiveTab->activeSession, first);

  MacroStep a;
  a.kind = kMacroCharStep;
  a.character = 'a';
  a.text = u"a";
  MacroSteps = {a};
  ExecuteCommand(Cmd_ShowLastMacroAsScript, &G_QuitRequested);
  EditorSession* tab = G_ActiveTab->activeSession;
  // An assertion that ends the test, since the checks and the undo below would otherwise act on
  // the first tab.
  ASSERT_NE(tab, first);
  EXPECT_NE(Text(tab).find(u"document.insert(curLine, curCol, \"a\");"), std::u16string::npos);
  // The new tab has no file behind it and counts as modified, like text the user has typed but not
  // saved.
  EXPECT_TRUE(tab->path.empty());
  EXPECT_EQ(tab->stamp.modified, 1);
  EXPECT_EQ(tab->language.CurrentHostGrammarID, 2);
  EXPECT_EQ(G_StatusMessage, u"Macro converted to JavaScript in new tab.");
  if (const char* dir = std::getenv("QUORVEX_SHOT_DIR")) {
    // Pending events are handled before the window is grabbed, and the picture is taken before the
    // undo, while the script is still in the tab.
    Pump();
    const int image = Ui::GrabWindowImage(1, Ui::Any);
    Ui::SaveImagePng(image, Utf8ToUtf16(std::string(dir) + "/macro_script.png"));
    Ui::FreeImage(image);
  }
  ExecuteCommand(Cmd_Undo, &G_QuitRequested);  // Undo
  EXPECT_EQ(Text(tab), u"");
}

TEST_F(MacroWindow, EscStopsALongPlaybackBetweenSteps) {
  EditorSession* s = Session(u"", 0);
  MacroStep x;
  x.kind = kMacroCharStep;
  x.character = 'x';
  x.text = u"x";
  MacroSteps = {x};
  // The real function is kept, because the replacement passes each text on to it and it has to be
  // put back afterwards.
  const auto typeText = G_MacroHostSlots.typeText;
  int typed = 0;
  // The replacement refers to local variables of this test, so it may stay in the slot only until
  // PlayMacro returns.
  G_MacroHostSlots.typeText = [&](EditorSession* session, const std::u16string& text) {
    // Esc arrives during the third step, which still finishes. Playback stops before the fourth of
    // the 1000 repeats, leaving "xxx" and a return value of 0.
    if (++typed == 3) Ui::SimulateKey(1, -1, Ui::VK_Escape);  // the user presses Esc
    return typeText(session, text);
  };
  EXPECT_EQ(PlayMacro(1000), 0);
  G_MacroHostSlots.typeText = typeText;
  EXPECT_EQ(Text(s), u"xxx");
  EXPECT_EQ(G_StatusMessage, u"Macro: playback stopped.");
  EXPECT_EQ(MacroIsPlaying, 0);
}

TEST_F(MacroWindow, TheStepEditorAsksAgainWhenNoStepIsLeft) {
  Session(u"", 0);
  MacroStep a;
  a.kind = kMacroKeyStep;
  a.virtualKey = 8;
  MacroSteps = {a};
  UpdateCommandStates(G_ActiveTab->activeSession);
  // Deleting the only step does not close the editor, which asks again with an empty list. The
  // empty answer then ends the editing as "done" does, and the empty list is kept.
  Answer({u"del 1", u""});
  ExecuteCommand(Cmd_EditMacroSteps, &G_QuitRequested);
  ASSERT_EQ(prompts_.size(), 2u);
  EXPECT_EQ(prompts_[0], "Steps: 1\r\n1. Key Backspace\r\n\r\nCommands: del N | dup N | swap A B | done");
  EXPECT_EQ(prompts_[1], "Steps: 0\r\n\r\nCommands: del N | dup N | swap A B | done");
  EXPECT_EQ(G_StatusMessage, u"Macro: steps updated (0).");
}

TEST_F(MacroWindow, TheFindBarRecordsItsCommandWithItsText) {
  constexpr int kFindField = 3;
  EditorSession* s = Session(u"one two two", 0);
  Ui::SetActiveGadget(kCanvas);
  // The find bar is opened before the recording starts, so Ctrl+F does not become a step.
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | 'F');
  Pump();
  StartMacroRecording();
  Ui::SetGadgetText(kFindField, u"two");
  // Shift+Enter in the find field runs the command recorded as Menu 32. The recording holds that
  // command and its text, and no step for the key press or for filling the field.
  Ui::SimulateKey(1, kFindField, Ui::KeyShift | Ui::VK_Return);
  Pump();
  StopMacroRecording();
  EXPECT_EQ(MacroStepsSummary(40), u"Steps: 1\r\n1. Menu 32 (two)");
  // The matches are at 4 and 8, and the caret is at 0, so the backward search has to wrap to 8.
  EXPECT_EQ(GetSelectionStart(s), 8);  // Find Previous from the start wraps to the last match
  // Played back on another find text, the step searches for its own.
  FindTextsOf(s).SearchText = u"one";
  ASSERT_EQ(PlayMacro(1), 1);
  EXPECT_EQ(FindTextsOf(s).SearchText, u"two");
  // From the match at 8 the previous "two" is at 4; a search for "one" would have selected 0.
  EXPECT_EQ(GetSelectionStart(s), 4);
}

}  // namespace
