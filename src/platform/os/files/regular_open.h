// Opening a file for reading that must be a regular file: settings, sidecars, databases, data
// files, anything the program reads by name.
//
// The open is non-blocking, so a FIFO, socket or device planted under the name can never hang the
// caller in open(); anything that is not a regular file is then refused. For a regular file the
// non-blocking flag is cleared again, so reads behave as usual.
#pragma once

#include <string>

namespace Platform_Files {

// A descriptor (O_RDONLY | O_CLOEXEC | extraFlags, e.g. O_NOFOLLOW) on the regular file at `path`,
// or -1 with errno set: the open's own errno, EISDIR for a folder, EINVAL for anything else that
// is not a regular file (a FIFO, a socket, a device).
int OpenRegularForRead(const std::string& path, int extraFlags = 0);
// The same relative to an open folder (as openat).
int OpenRegularForReadAt(int dirFd, const std::string& name, int extraFlags = 0);

}  // namespace Platform_Files
