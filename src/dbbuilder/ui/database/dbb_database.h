// The one database of all DB Builder windows: opening a file (with the metadata question or the
// migration), making a connection current, closing it, and the File menu's New Database, Open
// Database, Open Demo Database, Close Database, Save a Clone and Save a Compacted Copy.
//
// The shared database is in one of three states:
//   none       G_DbbDatabase null, no demo copy      start; Close Database; last window of a demo
//   file       a connection, no demo copy            an open, New Database, the launch
//   demo copy  a connection to the copy, its path    Open Demo Database
// Replacing the database opens the new connection first and closes the old one only when the new
// one is ready; the old one closes only after every window committed its pending record, and a
// failed commit keeps the old database (and the edits) and drops the new connection instead.
// Boxes are shown only while the command's window exists. GUI thread only.
#pragma once

#include <string>

#include "dbbuilder/forms/session/dbb_session.h"

namespace Dbb {

inline constexpr char16_t kDbbAppVersion[] = u"1.0.0";

// 1 when the file is now the open database.
int DbbOpenDatabase(const std::u16string& path, DbbSession* session);
void SetCurrentDbbDatabase(sqlite3* db);
// 1 when closed (or nothing was open), 0 when a window's commit failed: nothing was closed.
int CloseDbbSessionDatabase();

// The File menu's commands; each answers 1 when the database changed or the copy was written.
int NewDbbDatabase(DbbSession* session);
int OpenDbbDatabaseCommand(DbbSession* session);
int OpenDbbDemoDatabase(DbbSession* session);
int SaveDbbClone(DbbSession* session);
int SaveDbbCompactedCopy(DbbSession* session);

}  // namespace Dbb
