// The DB Builder data layer's questions and boxes (dbbuilder/data/dbb_prompts.h) shown with the
// runtime's message box, owned by the current DB Builder window. While no DB Builder window is
// open they stay headless: no box, and the answer the data layer takes without asking (Yes/No:
// No; Yes/No/Cancel: Cancel), so a public command or a test never makes the GUI.
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

// Fills the box slots and the window-event poster. Never enters DB Builder mode.
void RegisterDbbBoxSlots();

// The message box of the DB Builder windows: shown only while the owner window exists (0: the
// current DB Builder window). Icon: DbbMessageIcon. Answers the runtime's MessageAnswer, or 0
// when nothing was shown.
int ShowDbbMessage(int64_t owner, const std::u16string& title, const std::u16string& text, int icon, int buttons = 0);

}  // namespace Dbb
