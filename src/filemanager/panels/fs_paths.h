// Path shapes of the panels: POSIX paths, "/" the only separator and the only root. A backslash
// is an ordinary name character, and there are no drive letters or long-path prefixes, so the
// long form of a path is the path itself.
#pragma once

#include <string>
#include <string_view>

// Trailing "/" removed while the path is longer than one character ("/" stays "/").
std::string NormalizeFmPath(std::string_view path);
// The form a system call gets: the normalized path (no prefix exists here).
std::string ToLongPath(std::string_view path);
// 1 for "/" (after normalizing), else 0.
int IsRootPath(std::string_view path);
