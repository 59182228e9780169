// The stability suite's use of the window runtime: the invisible window 0 it opens when none
// exists (its GUI context offscreen without a display), the test for the main window, and the
// message boxes of an interactive run.
#pragma once

#include <string>

// Opens window 0 invisible at 0,0 with size 0 by 0 when it does not exist; true when it opened it.
bool OpenSuiteHiddenWindow();
void CloseSuiteHiddenWindow();
bool SuiteMainWindowExists();

enum class SuiteMessageIcon { kInfo, kWarning, kError };
// A box titled "Stability suite".
void ShowSuiteMessage(const std::u16string& text, SuiteMessageIcon icon);
