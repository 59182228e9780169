// The recipes folders and "Open Recipes Directory...": the project's "recipes/" of the current
// folder (never made) and the user's $XDG_DATA_HOME/quorvex/recipes/ (made when missing), opened
// with the desktop's folder handler. GUI thread for the opener.
#pragma once

#include <string>

// "recipes/" of the current working folder, with a final "/"; not created.
std::string GetRecipesFolder();
// The user's recipes folder with a final "/", created when it is not a folder; the project
// folder's path when the data folder cannot be made.
std::string GetRecipesUserFolder();
// Opens the project recipes folder when it is a folder, else the user's; nothing is reported
// when the desktop cannot open it.
void OpenRecipesFolder();
