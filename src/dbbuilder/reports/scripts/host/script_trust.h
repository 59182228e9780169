// Whether the scripts of a database file may run in this session. A file from elsewhere can
// carry scripts, so before the first run of a file's scripts the user is asked once; the answer
// holds for that file (device and inode) until the program exits. Without a question box
// (headless runs) scripts run.
#pragma once

struct sqlite3;

namespace Dbb {

// true when the scripts of the connection's main file may run (asks on the first call per file).
bool DbbFileScriptsAllowed(sqlite3* db);
// The question the script host asks before a run. Start-up puts the DB Builder window's own here
// (one question per open database, shared with its forms and lists); until then, the file's above.
extern bool (*G_DbbHostScriptsAllowed)(sqlite3* db);
bool DbbHostScriptsAllowed(sqlite3* db);
// Forgets every answer (tests).
void DbbForgetScriptTrust();

}  // namespace Dbb
