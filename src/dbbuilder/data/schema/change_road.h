// The one road every schema change takes, so that no failure can lose data:
//   foreign keys off, read back as 0 → BEGIN IMMEDIATE → the work → foreign-key check and
//   integrity check inside the transaction → the backup of the file whole on disk (when a path
//   is given) → COMMIT → foreign keys back as they were.
// The backup is the state the change started from. In a write-ahead log it is copied on a thread
// of its own while the work runs (the change's writes are invisible to it until the commit,
// which waits for it); otherwise it is made before the foreign keys go off. A backup that fails
// fails the change.
// Any failure before COMMIT rolls everything back: old schema, every row, the backup kept on
// disk once it was whole. A connection with an open transaction is refused (foreign keys cannot
// be switched off inside one, and DROP TABLE would then fire ON DELETE actions).
//
// Tests stop the road at each named step through the step hook.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

struct sqlite3;

namespace Dbb {

// True when the work committed; otherwise *error holds one whole-sentence message.
bool RunSchemaChange(sqlite3* db, const std::string& backupPath, const std::function<bool(std::u16string*)>& work,
                     std::u16string* error);

// The work as part of the change already running on db (in a savepoint of its own, so that a
// failure undoes only this work; foreign keys must already be off), or, when no transaction is
// open, as a schema change of its own through RunSchemaChange.
bool RunSchemaWork(sqlite3* db, const std::string& backupPath, const std::function<bool(std::u16string*)>& work,
                   std::u16string* error);

// Called at every step of a schema change with the step's name ("backup", "foreign_keys_off",
// "begin", "work", "checks", "backed_up", "commit", "committed", and the rebuild's own steps),
// on the thread that runs the change.
using SchemaStepHook = void (*)(const char* step);
void SetSchemaStepHookForTest(SchemaStepHook hook);
void SchemaStep(const char* step);

// How far the schema change running on a worker has come, and its cancel flag. A rebuild's row
// copy counts its rows here and stops at the next row once cancel is set (the change then rolls
// back); the window that started the change reads it while it waits.
struct SchemaChangeProgress {
  std::atomic<int64_t> rowsDone{0};
  std::atomic<int64_t> rowsTotal{0};  // of the table being copied; 0 before a copy started
  std::atomic<int> cancel{0};
};
// The record of the change running now, or null. One change runs at a time: its worker has the
// connection to itself.
inline std::atomic<SchemaChangeProgress*> G_SchemaChangeProgress{nullptr};
inline constexpr char16_t kSchemaChangeCanceled[] = u"The change was canceled; the database is as it was.";

// A backup file name holding a table name: "/" and "%" percent-encoded.
std::string BackupNameForTable(const std::string& dbPath, const char* infix, const std::u16string& table);

}  // namespace Dbb
