// The last file-operation error: the failure text of the last disk-space check or database
// backup, which callers append to their own messages ("Pre-migration backup failed: " + ...).
// A successful call does not clear it; a backup empties it when it starts.
#pragma once

#include <string>

namespace Document_Core {

void SetLastFileOpError(const std::string& text);
std::string GetLastFileOpError();

}  // namespace Document_Core
