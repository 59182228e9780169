// Running a recipe: an ordinary user script run (30 s limit) on the session given.
#pragma once

#include <string>

struct EditorSession;

// A missing or empty file: the status message "Recipe not found: " + path (only with a main
// window) and 0. Otherwise the script runner's result.
int RunRecipeFile(EditorSession* session, const std::string& path);
