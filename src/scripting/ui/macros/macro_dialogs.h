// The macro's prompts: the step editor (command 73), the repeat count (74), the hotkey (75), and
// the macro as a script in a new tab (142). GUI thread only.
#pragma once

struct EditorSession;

void EditMacroSteps();
void SetMacroRepeatDialog();
void SetMacroHotkeyDialog();
// The generated script in a new untitled JavaScript tab, one undo step; a message when there is
// no macro.
void ConvertMacroToScript();
