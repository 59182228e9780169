// The help documentation: where it is (the help pages shipped beside the program, else the online
// documentation page) and opening it with the desktop's handler. GUI thread only.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

// The help target: the first non-empty file among <dir>/data/help/index.html and
// <dir>/../data/help/index.html, dir being the folder of programPath (the running executable when
// empty), else the online documentation page; "#anchor" appended when the anchor (trimmed, one
// leading "#" dropped) is not empty.
std::u16string HelpDocumentTarget(const std::u16string& anchor, const std::string& programPath);
// Opens the help target without waiting for the desktop's handler; 1 when the handler is being
// started. When it cannot be started (at once, or later), with a live owner window, an error box
// "Could not open help documentation:" and the target. When the handler finds no program for it,
// `say` gets the sentence (the editor's status bar when empty): a window of its own (the file
// manager) shows it in its own status line.
int OpenHelp(const std::u16string& anchor, int ownerWindow,
             std::function<void(const std::u16string& text)> say = {});
// Command 84: OpenHelp with the topic and the owner.
int OpenHelpTopic(const std::u16string& topic, int ownerWindow);
// Opens a web address with the desktop's handler, without waiting for it; when no program takes
// it (none could be started, or the handler found none: no browser installed) the status bar says
// so and names the address. 1 when the handler is being started, 0 when there is none.
int OpenAddressOrSay(const std::u16string& address);

// The first non-empty regular file of the candidates, "" when none.
std::string FirstNonEmptyFile(std::initializer_list<std::string> candidates);
