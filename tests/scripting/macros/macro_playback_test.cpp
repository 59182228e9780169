// Recording and playback of the macro engine, with the editor replaced by a log of what playback
// asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/scripting/macros/macro_fixture.h"
#include "search/state/find_texts_state.h"

namespace {

using Log = std::vector<std::string>;

// Drives recording through the Record... calls and playback through PlayMacro or PlayMacroKeyStep,
// then compares the fixture's logs with the expected requests. Tests that need an answer or a side
// effect from the editor replace a single host slot after SetUp has filled the table. The
// recording and playing flags interact with background operations and with each other, so several
// tests check what is refused and what state survives the refusal.
class MacroPlayback : public QuorvexTest::MacroFixture {};

TEST_F(MacroPlayback, RecordsKeysCharactersAndCommandsWithTheirFindText) {
  StartMacroRecording();
  RecordMacroKeyStep('A', 0, 0, 0);
  RecordMacroCharStep('a');
  RecordMacroKeyStep('B', 0, 0, 0);
  RecordMacroCharStep('b');
  RecordMacroKeyStep(13, 0, 0, 0);
  FindTextsOf(session_).SearchText = u"x";
  RecordMacroCommandStep(Cmd_FindNext);  // a menu Find Next: the session's find text
  RecordMacroCommandStep(Cmd_StartStopMacroRecording);  // the stop command itself is never a step
  RecordMacroCommandStep(Cmd_SetMacroHotkey);
  RecordMacroCharStep(0);       // not a character
  RecordMacroKeyStep(37, 5, 7, 9);
  StopMacroRecording();
  // Ten record calls leave seven steps: the two macro commands and the zero character are dropped.
  EXPECT_EQ(statuses_, Log({"Macro: recorded 7 action(s). @2500"}));
  EXPECT_EQ(Summary(),
            "Steps: 7\r\n1. Key A\r\n2. Text 'a'\r\n3. Key B\r\n4. Text 'b'\r\n5. Key Enter\r\n6. Menu 31 (x)\r\n"
            "7. Key Ctrl+Shift+Alt+Left");
  EXPECT_EQ(MacroSteps[6].shift + MacroSteps[6].ctrl + MacroSteps[6].alt, 3);  // flags are 1, not what was passed
  RecordMacroCharStep('z');  // after the stop nothing is recorded
  EXPECT_EQ(MacroSteps.size(), 7u);
}

TEST_F(MacroPlayback, StartIsRefusedWhileAnOperationRunsAndDiscardsTheOldMacro) {
  MacroSteps = {Char('q')};
  // While the token is held, starting must change nothing, so the old step survives. Once it is
  // given back, the same request starts recording and empties the list.
  const int64_t token = BeginBackgroundOp(1);
  StartMacroRecording();
  EXPECT_EQ(MacroIsRecording, 0);
  EXPECT_EQ(MacroSteps.size(), 1u);
  EndBackgroundOp(token);
  ToggleMacroRecording();
  EXPECT_EQ(MacroIsRecording, 1);
  EXPECT_TRUE(MacroSteps.empty());
}

TEST_F(MacroPlayback, PlaysEveryStepRepeatCountTimesAndReports) {
  MacroSteps = {Command(28), Char('a'), Key(46)};
  EXPECT_EQ(PlayMacro(0), 1);  // a count below 1 plays once
  EXPECT_EQ(log_, Log({"command 28", "type a", "key " + std::to_string(int(MacroKeyAction::kDelete)) + " 46 0"}));
  log_.clear();
  EXPECT_EQ(PlayMacro(3), 1);
  // Three steps times three rounds give nine entries; the log was cleared after the first
  // playback.
  EXPECT_EQ(log_.size(), 9u);
  EXPECT_EQ(statuses_.back(), "Macro: playback complete (x3). @2500");
}

TEST_F(MacroPlayback, RefusesSilentlyWhileBusyAndSaysWhenEmpty) {
  EXPECT_EQ(PlayMacro(1), 0);
  EXPECT_EQ(statuses_, Log({"Macro: nothing recorded. @2500"}));
  MacroSteps = {Char('a')};
  statuses_.clear();
  // An empty macro earns a status message, but a running operation makes PlayMacro return 0
  // without one, so both logs stay empty.
  const int64_t token = BeginBackgroundOp(1);
  EXPECT_EQ(PlayMacro(1), 0);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(statuses_.empty());
  EndBackgroundOp(token);
}

TEST_F(MacroPlayback, ACommandStepSetsTheFindTextBeforeItRuns) {
  std::u16string seen;
  // The slot reads the find text at the moment the command runs, so setting it afterwards would
  // fail the test.
  G_MacroHostSlots.runReplayCommand = [&](int64_t) { seen = FindTextsOf(session_).SearchText; };
  MacroSteps = {Command(31, u"needle")};
  ASSERT_EQ(PlayMacro(1), 1);
  EXPECT_EQ(seen, u"needle");
}

TEST_F(MacroPlayback, ARefusedCharacterEndsThePlaybackWithoutTheMessage) {
  acceptTyping_ = 0;
  MacroSteps = {Char('a'), Char('b')};
  // The refusal of 'a' ends all five rounds, not just the step: 'b' is never asked for and no
  // completion message appears.
  EXPECT_EQ(PlayMacro(5), 0);
  EXPECT_EQ(log_, Log({"type a"}));
  EXPECT_TRUE(statuses_.empty());
}

TEST_F(MacroPlayback, EscBetweenStepsStopsThePlayback) {
  MacroSteps = {Char('a'), Char('b'), Char('c')};
  // The log reaches two entries after 'b', so the check before 'c' sees Esc and the other 999
  // rounds are dropped too.
  escapeAfter_ = 2;
  EXPECT_EQ(PlayMacro(1000), 0);
  EXPECT_EQ(log_, Log({"type a", "type b"}));
  EXPECT_EQ(statuses_, Log({"Macro: playback stopped. @2500"}));
  EXPECT_EQ(MacroIsPlaying, 0);
}

TEST_F(MacroPlayback, KeysFollowTheKeyTable) {
  const auto action = [](MacroKeyAction a, int64_t key, int extend) {
    return "key " + std::to_string(int(a)) + " " + std::to_string(key) + " " + std::to_string(extend);
  };
  using A = MacroKeyAction;
  // Key takes shift, ctrl, alt in that order, so Key('Z', 0, 1) is Ctrl+Z. Shift shows up as
  // extend 1 for Ctrl+Shift+Right (39), yet stays 0 for undo.
  const struct {
    MacroStep step;
    std::string expected;  // "" when the key does nothing
  } cases[] = {
      {Key('Z', 0, 1), action(A::kUndo, 'Z', 0)},
      {Key('z', 1, 1), action(A::kUndo, 'z', 0)},
      {Key('Z'), ""},  // the letter itself comes back as its typed character
      {Key('H', 0, 1), action(A::kOpenReplace, 'H', 0)},
      {Key(39, 1, 1), action(A::kWordRight, 39, 1)},
      {Key(35, 0, 1), action(A::kDocumentEnd, 35, 0)},
      {Key(114, 1), action(A::kFindPrevious, 114, 1)},
      {Key(9), action(A::kTab, 9, 0)},
      {Key(33), ""},  // Page Up is not in the table
  };
  for (const auto& c : cases) {
    log_.clear();
    const int handled = PlayMacroKeyStep(c.step.virtualKey, c.step.shift, c.step.ctrl, c.step.alt);
    EXPECT_EQ(handled, c.expected.empty() ? 0 : 1) << c.expected;
    EXPECT_EQ(log_, c.expected.empty() ? Log() : Log({c.expected}));
  }
}

TEST_F(MacroPlayback, AltShiftKeysTryTheRectangleFirst) {
  int rectangle = 0;
  G_MacroHostSlots.runKeyAction = [&](MacroKeyAction a, int64_t, int) {
    // Other actions answer 0 here, so a handled result must come from the rectangle action.
    if (a == MacroKeyAction::kExtendRectangle) return ++rectangle, 1;
    return 0;
  };
  EXPECT_EQ(PlayMacroKeyStep(40, 1, 0, 1), 1);
  EXPECT_EQ(rectangle, 1);
}

TEST_F(MacroPlayback, PlayingWhileRecordingRecordsNothingAndResumes) {
  MacroSteps = {Char('a')};
  // The flag is set directly because StartMacroRecording would empty the list that is to be
  // played.
  MacroIsRecording = 1;
  G_MacroHostSlots.typeText = [](EditorSession*, const std::u16string&) {
    RecordMacroCharStep('a');  // what the editor would report back
    EXPECT_EQ(PlayMacro(1), 0);  // no playback inside a playback
    return 1;
  };
  EXPECT_EQ(PlayMacro(2), 1);
  EXPECT_EQ(MacroSteps.size(), 1u);
  EXPECT_EQ(MacroIsRecording, 1);
}

TEST_F(MacroPlayback, CharactersAboveTheBasicPlaneAreOneStep) {
  StartMacroRecording();
  // The code point needs two UTF-16 units, which must stay together in one step's text and reach
  // typeText in one call.
  RecordMacroCharStep(0x1F600);
  StopMacroRecording();
  ASSERT_EQ(MacroSteps.size(), 1u);
  EXPECT_EQ(MacroSteps[0].text, u"\U0001F600");
  ASSERT_EQ(PlayMacro(1), 1);
  EXPECT_EQ(log_, Log({"type \xF0\x9F\x98\x80"}));
}

TEST_F(MacroPlayback, ALongPlaybackLetsTheWindowBreathe) {
  int pumps = 0;
  G_MacroHostSlots.pumpWindowEvents = [&] { ++pumps; };
  G_MacroHostSlots.typeText = [](EditorSession*, const std::u16string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(6));
    return 1;
  };
  MacroSteps = {Char('a')};
  ASSERT_EQ(PlayMacro(20), 1);  // about 120 ms of playback
  // Twenty sleeps of at least 6 ms take 120 ms or more. The bounds are wide because sleeps may
  // overrun: pumping must happen several times, but no more than once a step.
  EXPECT_GE(pumps, 3);
  EXPECT_LE(pumps, 20);
}

}  // namespace
