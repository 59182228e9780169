// The menu command dump (--dump-menu-commands): every item of the main window's menu bar with
// its id and label, then every command of the command table, "status=PASS" last. It runs once the
// main window and its menus exist, checks nothing and always passes. Lines end in CR LF.
#pragma once

#include <string>

std::string RunDumpMenuCommands();
