// The zip library's file calls over a read-only mapping of the archive.
//
// Walking an archive of thousands of entries moves the library's read position to every entry's
// record and every entry's local header in turn; over a stdio stream each move throws the buffer
// away and costs a read call of its own. Over a mapping a move is an assignment and a read a copy
// (guarded: a file truncated meanwhile makes the read fail, not the program).
#pragma once

#include <string>

namespace Platform_Archive {

// The archive at `path` opened for the zip library's unzip calls over a mapping (unzClose
// releases it); null when it cannot be mapped or is not an archive.
void* OpenZipOverMapping(const std::string& path);

}  // namespace Platform_Archive
