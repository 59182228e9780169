// Export with Data Sanitization: the dialog that picks a sanitizer rule per visible column and
// the salt before an export (command 567). Without the main window (a headless run) nothing is
// shown and the suggested rules with a new salt come back at once. GUI thread only.
#pragma once

#include <string>

struct EditorSession;

struct ExportSanitizerChoice {
  std::u16string rules;  // "1:mask_email,4:hash"; "" sanitizes nothing
  std::u16string salt;   // as the user left the field; "" lets the writers make one
};

// 1 when the user proceeded (choice set); 0 without a session, or cancelled or closed (choice
// untouched).
int ExportSanitizerRulesDialog(EditorSession* session, ExportSanitizerChoice& choice);

// The dialog's controls while it runs, for tests that drive it (all -1 otherwise).
struct ExportSanitizerDialogControls {
  int window = -1, list = -1, salt = -1, copySalt = -1, newSalt = -1, rule = -1, proceed = -1, cancel = -1;
};
const ExportSanitizerDialogControls& ExportSanitizerDialogGadgets();
