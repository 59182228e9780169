// The temporary omitted-rows tables of found sets: who reads them, and drops that wait for the
// last reader.
//
// A count reads the omitted-rows table its WHERE text names; dropping a table that a statement
// on the same connection still reads fails, and the count thread never writes. So a table that a
// count reads when its set lets go of it is dropped later, by the GUI thread, at the next
// found-set operation after the last reader ended (or not at all once the connection is closed,
// which removes temporary tables itself). Table names are unique in the program (a counter).
#pragma once

#include <memory>
#include <string>

struct sqlite3;

namespace Dbb {

struct DbConnectionLife;

// Any thread: a count starts or stops reading the table.
void OmitTableAddReader(const std::u16string& name);
void OmitTableRemoveReader(const std::u16string& name);
int64_t OmitTableReaders(const std::u16string& name);

// GUI thread: drops the table now when no count reads it, else once the last one has ended.
void DropOmitTableWhenUnread(sqlite3* db, const std::shared_ptr<DbConnectionLife>& life, const std::u16string& name);
// GUI thread: the waiting drops whose readers have ended.
void DropUnreadOmitTables();

}  // namespace Dbb
