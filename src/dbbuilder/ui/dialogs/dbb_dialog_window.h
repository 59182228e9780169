// What the DB Builder table dialogs share: a fixed-size dialog window centred on its parent in
// the dark colours of the DB Builder windows, labels and choice gadgets readable on it, and the
// message box over a dialog. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

constexpr int DbbRgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
inline constexpr int kDbbDialogText = DbbRgb(225, 225, 225);

// A hidden window of that client size centred on parent (on the screen when parent is not an
// open window), owned by it, with the background colour; -1 when it does not open. flags: more of
// the runtime's Window_ flags (a resizable window with a maximise box).
int OpenDbbDialogWindow(int64_t parent, int width, int height, const std::u16string& title, int background,
                        int flags = 0);
// A label or check box in the dialogs' text colour.
int DbbDialogLabel(int window, int x, int y, int width, int height, const std::u16string& text);
int DbbDialogCheckBox(int window, int x, int y, int width, int height, const std::u16string& text);
// A container for one set of options (the options in it form one choice); their places are
// the container's.
int DbbDialogOptionSet(int window, int x, int y, int width, int height, int background);
int DbbDialogOptionIn(int window, int set, int x, int y, int width, int height, const std::u16string& text);
// The message box over a dialog (flags: the runtime's Msg_ buttons and icon); its answer.
int DbbDialogMessage(int window, const std::u16string& title, const std::u16string& text, int flags);

}  // namespace Dbb
