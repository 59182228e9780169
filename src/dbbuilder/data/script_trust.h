// Whether the scripts stored in a database may run: the one question the forms, the list layouts
// and the script host all ask. A database's form triggers, widget triggers, button actions and
// list actions are code from wherever the file came from, and the script host can reach files;
// so before the first of them runs the user is asked once, titled "DB Builder", and the answer
// holds until the database closes. A database made by New Database in this run, and one in
// memory (no file from anywhere), is the user's own and counts as allowed. Without a way to ask
// (G_DbbAskYesNo unset) nothing from a file runs. Only callers that have a runner installed ask
// (with no runner nothing would run anyway). GUI thread only.
#pragma once

struct sqlite3;

namespace Dbb {

inline constexpr char16_t kDbbScriptsQuestion[] = u"This database contains scripts. Allow them to run while it is open?";
inline constexpr char16_t kDbbScriptsDisabled[] = u"Scripts of this database are disabled.";

// True when the database's scripts may run; asks the first time for each open database. A null
// database (a form without one) has no stored scripts to guard: true.
bool DbbScriptsAllowed(sqlite3* db);
// The database's scripts may run without asking (New Database made it).
void DbbScriptTrustAllow(sqlite3* db);
// The database closed: the next one at this address is asked again.
void DbbScriptTrustForget(sqlite3* db);

}  // namespace Dbb
