// The macro's steps as a list a person reads and edits: one-line descriptions, the summary the
// step editor shows, and the editor's commands (del N, dup N, swap A B, done). Step numbers count
// from 1. GUI thread only (they work on MacroSteps).
#pragma once

#include <cstdint>
#include <string>

#include "scripting/macros/macro_state.h"

inline constexpr int64_t kMacroEditorListedSteps = 40;

// "Menu 31 (x)", "Menu id 5", "Key Ctrl+Z", "Text 'a'", "Text code 9", "Unknown"; "?" for none.
std::u16string DescribeMacroStep(const MacroStep* step);
// "Steps: N", then one CR LF line per step up to maxListed, then "... (K more)" when K are left.
std::u16string MacroStepsSummary(int64_t maxListed);

int DeleteMacroStep(int64_t number);
int DuplicateMacroStep(int64_t number);
// 1 when swapped, also for a and b equal (whether or not the step exists).
int SwapMacroSteps(int64_t a, int64_t b);
// 1 when the step exists; it becomes the list's current step.
int SelectMacroStep(int64_t number);
inline int64_t MacroCurrentStep = 0;  // 0 = none

// One answer to the step editor's prompt: whether the editor ends, and the error to show ("" for
// none). An empty answer ends it.
struct MacroEditOutcome {
  bool ends = false;
  std::u16string error;
};
MacroEditOutcome ApplyMacroEditAnswer(const std::u16string& answer);
// The prompt's message: the summary of at most 40 steps and the command list.
std::u16string MacroEditPrompt();
