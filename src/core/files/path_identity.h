// Path identity: when two paths name the same file for the open tabs, the recent list and the
// position memo. Paths are compared in their normalised absolute form, exactly (file names are
// case-sensitive here and a backslash is an ordinary character). Normalising is lexical: it
// makes the path absolute against the current folder and folds "//", "." and "..", but does not
// resolve links, so a path the user typed stays recognisable in the recent list.
#pragma once

#include <string>
#include <string_view>

namespace Document_Core {

// "" for an empty (or all-blank) path. Leading and trailing blanks are not part of a path here.
std::string NormalizedAbsolutePath(std::string_view path);
// The same without trimming: every byte of the path is part of a name (the file manager
// addresses files whose names begin or end with blanks). "" for an empty path.
std::string LexicalAbsolutePath(std::string_view path);
// True when both normalise to the same non-empty path.
bool SamePath(std::string_view a, std::string_view b);

}  // namespace Document_Core
