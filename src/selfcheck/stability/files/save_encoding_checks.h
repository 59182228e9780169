// The stability suite's first two groups. The save dialog's extension rule on five names (no file
// is made). Then the encodings: a UTF-8 file with byte-order mark, a UTF-16 LE one and a CP1252
// one ("A", E9, "B") read back with detection (checkpoints "Point 13b" to "Point 13f"); a
// three-line CR LF document written in UTF-8, UTF-8 with mark, UTF-16 LE, UTF-16 BE and CP1252
// and read back (text, encoding, line breaks, mark; "Point 13g"); and a saved session whose path
// must head the recent files. A fixture that cannot be written ends the run early.
#pragma once

#include <string>

#include "selfcheck/stability/stability_suite_run.h"

using SaveExtensionRule = std::u16string (*)(const std::u16string& path, const std::u16string& extensionList,
                                             int index);

void RunSaveDialogExtensionChecks(StabilitySuiteRun& run);
// The same checks over another rule (tests plant a faulty one).
void RunSaveDialogExtensionChecksWith(StabilitySuiteRun& run, SaveExtensionRule rule);
void RunEncodingChecks(StabilitySuiteRun& run);
