// Path text helpers shared by the folder walks, the preview and the checks: the wildcard matcher
// of file masks, the name-or-relative-path rule, the comparison form of paths and masks, file
// URLs, and the removal of a folder tree.
//
// On this system a backslash is an ordinary file-name character: the comparison form only
// collapses runs of "/" and lower-cases (mask matching is case-insensitive), it never turns "\"
// into "/". Sets of paths already seen compare exact paths, not this form.
#pragma once

#include <string>
#include <string_view>

// "?" is one character, "*" any run (also empty); everything else matches itself exactly.
int WildcardMatch(std::u16string_view text, std::u16string_view mask);
// Empty mask: 0; a mask holding "/" is matched against the relative path, any other against the
// name.
int MatchPathWildcard(std::u16string_view name, std::u16string_view relativePath, std::u16string_view mask);
// Runs of "/" become one "/", and the text is lower-cased.
std::u16string NormalizePathSeparators(std::u16string_view text);

// "file://" + the absolute path with "%", " ", "#", "?" and "\" escaped; a relative path is
// taken from the current folder. Empty for an empty path.
std::u16string PathToFileUrl(std::u16string_view path);
// The same escapes and prefix without making the path absolute (the blank-trimmed path as given).
std::u16string FilePathToUrl(std::u16string_view path);

// Removes the folder and everything in it; symbolic links are removed, never followed. A path
// that is not a folder (a file, a link, nothing) is left alone. Failures are not reported.
void DeleteDirectoryTree(const std::string& folder);
