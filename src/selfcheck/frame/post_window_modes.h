// The post-window dispatcher and the menu walk of the menu command dump.
//
// The shell calls RunPostWindowModes once the main window, its menus, the first editor session
// and the first layout pass exist, before the files named on the command line open. The first
// set switch of PostWindowModeTable() runs:
//   dump-menu-commands  the run fills the dump text; logged (outcome ignored), printed; exit 0;
//   run-core-tests      G_CoreSelfTestReport is emptied, the run gives the verdict; the text is
//                       "mode=run-core-tests", the status, and on failure "details:" + report;
//   test-csv-cell-edit  the run's text (or the default), logged strictly, and also written to
//                       the --out path when one is given (outcome ignored).
// A row without a run answers not_built with exit code 1.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cli/cli_options.h"

// 1 when a mode ran (G_ExitCode is set and the program ends); 0 to go on.
int RunPostWindowModes(CliOptions& options);

// What the menu walk reads of a menu; the runtime's menus provide it.
struct MenuDumpSource {
  std::function<int(int64_t menu)> ItemCount;                        // < 0 when the count fails
  std::function<int64_t(int64_t menu, int position)> SubmenuAt;      // 0 when the item opens none
  std::function<int64_t(int64_t menu, int position)> ItemIdAt;
  std::function<std::u16string(int64_t menu, int position)> ItemTextAt;
};

// Appends "menu_item id=<id> label=<label>" CR LF per command item, submenus walked in place
// (depth first, in menu order); ids 0 and 0xFFFFFFFF (separators) give no line; the label is
// the item text (at most 255 characters) cut before its first TAB and trimmed of spaces.
void AppendMenuItemsToDump(const MenuDumpSource& source, int64_t menu, std::string& text);
