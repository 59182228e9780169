// Lock files that tell a running program's files from those a killed one left: the owner holds
// an open file description lock on the file for as long as it runs; anyone may ask whether a
// lock file is held. The lock goes with the owner's last descriptor (and with the process).
#pragma once

#include <string>

namespace Platform_Files {

// Opens (creating, 0600, never through a link) the lock file and takes its write lock: the
// descriptor that holds it, or -1 when the file cannot be opened or another holds it.
int TakeLockFile(const std::string& path);
// Whether some open file description holds the lock file's lock; false when there is no file.
bool LockFileHeld(const std::string& path);

}  // namespace Platform_Files
