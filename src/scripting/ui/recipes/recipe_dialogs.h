// The recipe commands' prompts: Run Recipe... (a file requester, then the recipe runs on the
// session) and New Recipe... (a title, then the template written and opened in an editor tab).
#pragma once

#include <string>

struct EditorSession;

// "Run Recipe Pipeline" in the project recipes folder when it is a folder, else the user's.
void RunRecipeDialog(EditorSession* session);
// Asks for a title ("My New Recipe"); an empty answer does nothing. On success the new file opens
// in a tab and the status bar says "Created new recipe: " + file name; a failure (a recipe of
// that name exists, the folder cannot be made) shows "Recipe Creation Error". The session is not
// used. parentWindow: the requesters' owner (-1 none).
void NewRecipeDialog(EditorSession* session, int parentWindow = -1);
