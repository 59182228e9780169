// The three recipe folders, each returned with a final "/": "Project" is "recipes/" of the
// current working folder (never made), "Global" the user's DataDir + "/recipes/" (made when
// missing), "Bundled" data/recipes/bundled beside the program (never the current folder).
#pragma once

#include <string>

// "recipes/" of the current working folder; not created.
std::string GetRecipesFolder();
// The user's recipes folder, created when it is not a folder; the project folder's path (then
// created) when the data folder cannot be made.
std::string GetRecipesUserFolder();
// The shipped recipes beside the program; not created.
std::string GetBundledRecipesFolder();
// Points the bundled folder elsewhere (tests); an empty text goes back to the program's own.
void SetBundledRecipesFolder(const std::string& folder);

// The folder as an absolute path with "." and ".." resolved and a final "/", so two spellings
// of one folder compare equal (symlinks are resolved when the folder exists).
std::string NormalizedFolder(const std::string& folder);
// 1 when the path names a folder.
int IsRecipeFolder(const std::string& path);
