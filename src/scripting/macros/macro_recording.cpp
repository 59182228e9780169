// Recording the macro; see macro_state.h.
#include "scripting/macros/macro_state.h"

#include <string>

#include "core/document/session/editor_session.h"
#include "core/text/command_ids.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "search/state/find_texts_state.h"

namespace {

// The key codes of Shift, Ctrl and Alt themselves.
bool IsModifierOnlyKey(int64_t virtualKey) { return virtualKey >= 0x10 && virtualKey <= 0x12; }

MacroHostSlots& H() { return G_MacroHostSlots; }

// Both flags count: a command replayed during playback passes through the recorders without adding
// to the list being walked.
bool Recording() { return MacroIsRecording != 0 && MacroIsPlaying == 0; }

// A range test, so it relies on the find and replace ids being consecutive; an id added between
// the two ends would also record a find text.
bool IsFindCommand(int64_t id) { return id >= Cmd_FindNext && id <= Cmd_ReplaceAll; }

void Append(MacroStep&& step) { MacroSteps.push_back(std::move(step)); }

}  // namespace

int IsMacroUnrecordedCommand(int64_t id) {
  // The ranges depend on the numeric order of the ids: a command given a number inside one of them
  // is left out of recordings without any change here.
  return ((id >= Cmd_StartMacroRecording && id <= Cmd_SetMacroHotkey) || id == Cmd_StartStopMacroRecording ||
          id == Cmd_SetLineRange || id == Cmd_ClearLineRange ||
          (id >= Cmd_FilterAsYouType && id <= Cmd_ToggleIndentGuides) ||
          (id >= Cmd_DiffWithFile && id <= Cmd_NextDiffHunk))
             ? 1
             : 0;
}

std::u16string MacroCharacterText(int64_t code) {
  if (code < 1 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  if (code <= 0xFFFF) return std::u16string(1, char16_t(code));
  const int64_t v = code - 0x10000;
  // For U+1F600, v is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give
  // 0xDE00.
  return {char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF))};
}

int64_t MacroStepCharacterCode(const MacroStep& step) {
  if (step.character > 0) return step.character;
  if (step.text.empty()) return 0;
  const char16_t first = step.text[0];
  // Reverses MacroCharacterText: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200, which is
  // 0x1F600. A high surrogate without its partner is returned as it stands.
  if (IsHighSurrogate(first) && step.text.size() > 1 && IsLowSurrogate(step.text[1]))
    return 0x10000 + ((int64_t(first) - 0xD800) << 10) + (int64_t(step.text[1]) - 0xDC00);
  return first;
}

void StartMacroRecording() {
  // Refused before the list is cleared, so the previous macro survives a start that comes at the
  // wrong time.
  if (IsBackgroundOpRunning() || MacroIsPlaying) return;
  MacroSteps.clear();
  MacroIsRecording = 1;
  if (H().refreshStatusBar) H().refreshStatusBar();
  if (H().refreshCommandStates) H().refreshCommandStates();
}

void StopMacroRecording() {
  // Without a recording there is no message and no refresh, so an extra call has no effect.
  if (!MacroIsRecording) return;
  MacroIsRecording = 0;
  if (H().status)
    H().status(u"Macro: recorded " + Utf8ToUtf16(std::to_string(MacroSteps.size())) + u" action(s).", kMacroStatusMs);
  if (H().refreshCommandStates) H().refreshCommandStates();
}

void ToggleMacroRecording() {
  if (MacroIsRecording) StopMacroRecording();
  else StartMacroRecording();
}

void RecordMacroCommandStep(int64_t id) {
  if (!Recording() || IsMacroUnrecordedCommand(id)) return;
  MacroStep step;
  step.kind = kMacroCommandStep;
  step.commandId = id;
  if (IsFindCommand(id)) {
    // The search text is stored as it is at this moment, because playback sets it again before
    // running the command. With no session the step is recorded without a text.
    if (EditorSession* s = GetSessionOrActive(nullptr)) step.text = FindTextsOf(s).SearchText;
  }
  Append(std::move(step));
}

void RecordMacroCommandWithText(int64_t id, const std::u16string& text) {
  // Unlike RecordMacroCommandStep, this does not ask IsMacroUnrecordedCommand, and it keeps the
  // text for any id it is given.
  if (!Recording()) return;
  MacroStep step;
  step.kind = kMacroCommandStep;
  step.commandId = id;
  step.text = text;
  Append(std::move(step));
}

void RecordMacroKeyStep(int64_t virtualKey, int64_t shift, int64_t ctrl, int64_t alt) {
  // Shift, Ctrl and Alt pressed alone only hold for the next key, which is the step.
  if (!Recording() || IsModifierOnlyKey(virtualKey)) return;
  MacroStep step;
  step.kind = kMacroKeyStep;
  step.virtualKey = virtualKey;
  // Any nonzero flag becomes 1, the same form the file's reader produces.
  step.shift = shift != 0;
  step.ctrl = ctrl != 0;
  step.alt = alt != 0;
  Append(std::move(step));
}

void RecordMacroCharStep(int64_t character) {
  if (!Recording() || character < 1) return;
  MacroStep step;
  step.kind = kMacroCharStep;
  // Code and text are both kept: playback and the file go by the code first, the script writer by
  // the text.
  step.character = character;
  step.text = MacroCharacterText(character);
  Append(std::move(step));
}

void ResetMacroState() {
  // The hotkey globals and the host slots are not part of this reset.
  MacroSteps.clear();
  MacroIsRecording = 0;
  MacroIsPlaying = 0;
  MacroRepeatCount = 1;
}
