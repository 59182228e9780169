// Whether the scripts of a database file may run in this session. A file from elsewhere can
// carry scripts, so before the first run of a file's scripts the user is asked once; the answer
// holds for that file (device and inode) until the program exits. Without a question box
// (headless runs) scripts run.
#pragma once

struct sqlite3;

namespace Dbb {

// true when the scripts of the connection's main file may run (asks on the first call per file).
bool DbbScriptsAllowed(sqlite3* db);
// Forgets every answer (tests).
void DbbForgetScriptTrust();

}  // namespace Dbb
