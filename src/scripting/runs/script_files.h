// The user's Scripts folder, the example scripts shipped with the program, the user-script list
// and reading a script file.
//
// The Scripts folder is DataDir + "/Scripts" (made 0700 when missing), fixed at its first use;
// the shipped scripts come from data/scripts/bundled beside the program. Both can be pointed
// elsewhere (the self-check and tests run in folders of their own).
#pragma once

#include <string>
#include <vector>

enum class ScriptFileRead { kRead, kMissing, kUnreadable };
// The whole file as it is (UTF-8, line breaks kept). A folder counts as missing.
ScriptFileRead ReadScriptFile(const std::string& path, std::string* text);

// The folder path with a trailing "/"; created when missing.
std::string GetScriptsFolder();
// The folder of the shipped scripts (no trailing "/").
std::string GetBundledScriptsFolder();
// Points both elsewhere; an empty text goes back to the program's own folder.
void SetScriptFolders(const std::string& scriptsFolder, const std::string& bundledFolder);

// Copies the shipped "*.js" files that the Scripts folder lacks; a user's edited copy stays.
void InstallBundledScripts();
// InstallBundledScripts, then the full paths of the "*.js" files in the Scripts folder (sorted
// by name, so the menu's order does not change from one listing to the next); the count.
size_t ListUserScripts(std::vector<std::string>* list);
