// Requesters: the message box, file, folder, colour, font and text-input dialogs. Each runs its
// own loop and answers; the event queue only accumulates meanwhile.
//
// A requester hook (SetRequesterHook) answers instead of showing anything: tests and self-checks
// drive dialogs through it. On the offscreen platform, where nobody can answer, a requester
// without a hook answers at once as if cancelled (message boxes: OK for an OK box, else No for
// Yes/No and Cancel for the others).
//
// Everything here needs the GUI context and creates it (ui_context.h). GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Ui {

// Message box buttons and icons (combine one of each).
enum MessageFlags : int {
  Msg_Ok = 0, Msg_OkCancel = 1, Msg_YesNo = 2, Msg_YesNoCancel = 3,
  Msg_IconInfo = 0x10, Msg_IconWarning = 0x20, Msg_IconError = 0x40, Msg_IconQuestion = 0x80,
};
// Answers (the values the program has always used for them).
enum MessageAnswer : int { Answer_Ok = 1, Answer_Cancel = 2, Answer_Yes = 6, Answer_No = 7 };

int MessageRequester(const std::u16string& title, const std::u16string& text, int flags, int parentWindow = -1);

// Patterns are "Name|*.x|Other|*.y;*.z". The chosen pattern's index is kept for
// SelectedFilePattern. "" when cancelled.
std::u16string OpenFileRequester(const std::u16string& title, const std::u16string& initialPath,
                                 const std::u16string& patterns, int patternIndex = 0);
std::vector<std::u16string> OpenFilesRequester(const std::u16string& title, const std::u16string& initialPath,
                                               const std::u16string& patterns, int patternIndex = 0);
std::u16string SaveFileRequester(const std::u16string& title, const std::u16string& initialPath,
                                 const std::u16string& patterns, int patternIndex = 0);
int SelectedFilePattern();
// The path a save requester gave back, with the chosen pattern's extension appended when it has
// none: the field of the "|"-separated extension list at the selected pattern index (an empty
// field or "*" adds nothing; a leading dot is dropped).
std::u16string ApplySaveRequesterExtension(const std::u16string& path, const std::u16string& extensionList);
std::u16string AppendSelectedFilterExtension(const std::u16string& path, const std::u16string& extensionList, int index);
std::u16string PathRequester(const std::u16string& title, const std::u16string& initialPath);

// The colour dialog with the program's 16 custom colours; -1 when cancelled.
int ColorRequester(int initialColor, int parentWindow = -1);
void SetCustomColors(const std::vector<int>& colors);   // up to 16
std::vector<int> CustomColors();                         // always 16 (unset ones white)

struct FontChoice {
  bool chosen = false;
  std::u16string face;
  double points = 0;
  bool bold = false, italic = false;
};
FontChoice FontRequester(const std::u16string& face, double points, int parentWindow = -1);

// A line of text; cancelled gives cancelled = true and the text "".
struct TextChoice {
  bool cancelled = true;
  std::u16string text;
};
TextChoice InputRequester(const std::u16string& title, const std::u16string& prompt,
                          const std::u16string& initialText, bool password = false, int parentWindow = -1);

// ---- the hook
enum RequesterKind : int {
  Request_Message = 1, Request_OpenFile, Request_OpenFiles, Request_SaveFile, Request_Path, Request_Color,
  Request_Font, Request_Input, Request_Print,
};
struct RequesterCall {
  int kind = 0;
  std::u16string title, text, initial;   // text: message or prompt; initial: path, text or face
  std::u16string patterns;
  int flags = 0;                          // message flags; the pattern index; 1 for a password input
  int color = 0;
  double points = 0;
};
struct RequesterAnswer {
  int answer = 0;                         // message box answer; 0 = cancelled for the others
  std::vector<std::u16string> texts;      // chosen path(s), typed text, font face
  int index = 0;                          // chosen pattern
  int color = -1;
  double points = 0;
  bool bold = false, italic = false;
};
using RequesterHook = std::function<RequesterAnswer(const RequesterCall& call)>;
void SetRequesterHook(RequesterHook hook);
// Tests of what a file dialog does to the folder it shows: offscreen and without a hook, the open,
// save and folder requesters run the real dialog, which lists its folder, draws once and answers
// as cancelled (off: they answer at once, as above).
void RunUnseenFileDialogs(bool on);
// Converts "Name|*.x|…" to the toolkit's filter list; exposed for tests.
std::vector<std::u16string> PatternFilters(const std::u16string& patterns);

}  // namespace Ui
