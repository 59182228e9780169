// The recorded macro: the one program-wide list of steps captured while the user works in the
// editor (commands, editing keys, typed characters), its recorder entry points, and playback.
//
// Recorders do nothing unless a recording runs and no playback does, so nothing played back is
// ever recorded. Playback walks the steps repeat-count times; commands go to the dispatcher in
// replay mode, keys and typed characters to the editor, all through MacroHostSlots (the engine
// links no window code; start-up fills them). A long playback lets the window breathe every
// 16 ms and stops at Esc between steps. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct EditorSession;

enum MacroStepKind : int64_t { kMacroCommandStep = 1, kMacroKeyStep = 2, kMacroCharStep = 3 };

struct MacroStep {
  int64_t kind = 0;
  int64_t commandId = 0;   // kind 1
  int64_t virtualKey = 0;  // kind 2 (a Windows virtual-key code)
  int64_t shift = 0, ctrl = 0, alt = 0;
  int64_t character = 0;   // kind 3: the code point typed
  std::u16string text;     // kind 1: the find text of commands 31..34; kind 3: the character
};

inline constexpr int64_t kMacroRepeatMin = 1;
inline constexpr int64_t kMacroRepeatMax = 1000;
inline constexpr int64_t kMacroStatusMs = 2500;

inline std::vector<MacroStep> MacroSteps;
inline int MacroIsRecording = 0;
inline int MacroIsPlaying = 0;
inline int64_t MacroRepeatCount = 1;

// What a replayed key does, once the engine has read it off the key table.
enum class MacroKeyAction : int {
  kUndo, kRedo, kSelectAll, kCopy, kCut, kPaste, kOpenFind, kOpenReplace,
  kExtendRectangle,  // Alt+Shift: the rectangle selection takes the key (answers whether it did)
  kFindNext, kFindPrevious,
  kLeft, kWordLeft, kRight, kWordRight, kUp, kDown,
  kLineStart, kDocumentStart, kLineEnd, kDocumentEnd,
  kBackspace, kDelete, kEnter, kTab,
};

// The editor and shell services playback and recording reach; an empty slot does nothing and
// answers 0.
struct MacroHostSlots {
  // Runs a command on the active session through the dispatcher in replay mode.
  std::function<void(int64_t commandId)> runReplayCommand;
  // 1 when the action was carried out. extend: Shift held (moves extend the selection).
  std::function<int(MacroKeyAction action, int64_t virtualKey, int extend)> runKeyAction;
  // The character(s) into the session through the edit queue, as typing would; 1 when accepted.
  std::function<int(EditorSession* session, const std::u16string& text)> typeText;
  // The find field shows the text (when it exists).
  std::function<void(const std::u16string& text)> showFindText;
  // The status line: with a duration the message holds the line that long; 0 = the status text.
  std::function<void(const std::u16string& text, int64_t durationMs)> status;
  std::function<void()> refreshStatusBar;
  std::function<void()> refreshCommandStates;
  // The macro hotkey (G_MacroHotkey*) as the shortcut of "Play Last Macro".
  std::function<void()> installHotkey;
  // Lets the window repaint and take input; Esc pressed since the playback began.
  std::function<void()> pumpWindowEvents;
  std::function<int()> escapePressed;
  std::function<void()> clearEscape;
};
inline MacroHostSlots G_MacroHostSlots;

void StartMacroRecording();
void StopMacroRecording();
// Command 123: stops a recording, else starts one.
void ToggleMacroRecording();
void RecordMacroCommandStep(int64_t commandId);
// The find bar's buttons and Enter in its field: the command with the text it used.
void RecordMacroCommandWithText(int64_t commandId, const std::u16string& text);
void RecordMacroKeyStep(int64_t virtualKey, int64_t shift, int64_t ctrl, int64_t alt);
void RecordMacroCharStep(int64_t character);

// 1 when every step ran repeatCount times (below 1 counts as 1); 0 when refused, empty, or
// stopped (a refused character, Esc).
int PlayMacro(int64_t repeatCount);
void PlayMacroCommandStep(int64_t commandId);
int PlayMacroKeyStep(int64_t virtualKey, int64_t shift, int64_t ctrl, int64_t alt);
int PlayMacroCharStep(EditorSession* session, const std::u16string& text, int64_t character, int flag);

// 1 when a command id is never recorded (the macro commands themselves, line ranges, modes).
int IsMacroUnrecordedCommand(int64_t commandId);
// The character of a code point as UTF-16 (a pair above 0xFFFF); empty for no valid code point.
std::u16string MacroCharacterText(int64_t code);
// The code a typed-character step plays: its code, else that of its text's first character.
int64_t MacroStepCharacterCode(const MacroStep& step);
// Forgets the macro and puts every flag back (tests).
void ResetMacroState();
