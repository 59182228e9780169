// Running SQL in a fresh in-memory database of the analytical engine.
//
// Every database the program opens goes through DuckDbOpenInstance, so every connection is set
// up the same way: extension auto-install and auto-load are off (the engine must never download
// code), and the engine's spill files go to a folder of their own inside the program's private
// temp folder, removed again when the database closes.
//
// DuckDbExecuteInMemory runs one SQL text (several statements as far as the engine accepts them
// in one call) in a database of its own and closes it again: no table, setting or temporary
// object survives from one call to the next, so any thread may run engine work. The rows of the
// statement are not returned; callers that need them write them to a file inside the statement
// (COPY ... TO).
//
// Interrupting: a caller that wants to stop a long statement from another thread passes a
// DuckDbConnectionPlace. The connection is published there, under the place's lock, only while
// the statement runs, and taken back under the lock before it is closed, so DuckDbInterrupt never
// reaches a closed connection. The engine then fails the statement with its own interrupt error
// ("INTERRUPT Error: Interrupted!") and the connection stays usable.
//
// Closing in the background: the engine may take a while to honour an interrupt (a parallel
// load finishes its last part first), and a caller that must return at once on a cancel can
// leave the statement, and the closing of its database, to the thread that runs it. That thread
// is handed over with DuckDbAdoptCloser; whoever starts the next engine load takes the closers
// first and waits for them (DuckDbTakeClosers), so two loads never pile up in memory. Such a
// thread also holds a DuckDbBackgroundUse for its whole life, from before it is handed over, and
// UnloadDuckDbLibrary waits until no use is left and every closer is joined before the library
// goes.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sql/engine/duckdb_api.h"

// The memory limit of the databases the SQL bar's queries run in (their spare one included).
inline constexpr int64_t kSqlBarEngineMemoryLimitMb = 1024;

// An open database and its connection.
struct DuckDbInstance {
  duckdb_database database = nullptr;
  duckdb_connection connection = nullptr;
  std::string tempDir;  // the engine's spill folder for this database (removed on close)
};

// Where another thread finds the connection of a running statement.
struct DuckDbConnectionPlace {
  std::mutex lock;
  duckdb_connection connection = nullptr;  // guarded by lock; set only while a statement runs
};

// Opens ":memory:" and connects, with the settings above and, when memoryLimitMb > 0, the
// engine's memory limit. 1 on success; 0 with "DuckDB engine is not available", "Failed to open
// in-memory DuckDB instance", "Failed to connect to DuckDB instance" or the engine's message
// for a setting it refused in *error (when given), with nothing left open.
int DuckDbOpenInstance(DuckDbInstance& instance, std::u16string* error, int64_t memoryLimitMb = 0);
// Opens a database for the next DuckDbOpenInstance with this memory limit on a thread of its
// own (an engine start is some 10 ms of a short query), unless one is open or opening already or
// the library is not loaded. The one taking it waits for it while it opens; it is never used
// twice, so every statement still runs in a fresh database. Closed by DuckDbCloseSpareInstance,
// UnloadDuckDbLibrary or the end of the program.
void DuckDbOpenSpareInstance(int64_t memoryLimitMb);
void DuckDbCloseSpareInstance();
// Disconnects, closes and removes the spill folder. Safe on a closed instance.
void DuckDbCloseInstance(DuckDbInstance& instance);

// Runs sql on an open instance, publishing its connection in connectionPlace (when given) while
// it runs. 1 on success; 0 with the engine's message in *error (when given and the engine has one).
int DuckDbRunStatement(DuckDbInstance& instance, std::u16string_view sql, std::u16string* error,
                       DuckDbConnectionPlace* connectionPlace);

// Runs sql in a fresh in-memory database. 1 when the engine reported success; 0 otherwise,
// with the message in *error when given (left unchanged on success, and when the engine gives
// no text). connectionPlace, when given, holds the connection while the statement runs.
int DuckDbExecuteInMemory(std::u16string_view sql, std::u16string* error, DuckDbConnectionPlace* connectionPlace,
                          int64_t memoryLimitMb);

// Asks the statement running on the place's connection to stop. true when a statement was
// running and the engine was asked; false when none was (not started yet, or already done).
bool DuckDbInterrupt(DuckDbConnectionPlace& place);

// Keeps a thread that is finishing an abandoned statement and will then close its database.
void DuckDbAdoptCloser(std::thread closer);
// The adopted closers, handed to the caller, which must join them (finished or not).
std::vector<std::thread> DuckDbTakeClosers();
// Joins every adopted closer; answers how many there were.
size_t DuckDbJoinClosers();

// Held by a thread that runs engine statements for a caller that may leave before it ends.
class DuckDbBackgroundUse {
 public:
  DuckDbBackgroundUse();
  ~DuckDbBackgroundUse();
  DuckDbBackgroundUse(const DuckDbBackgroundUse&) = delete;
  DuckDbBackgroundUse& operator=(const DuckDbBackgroundUse&) = delete;
};
// Waits until no DuckDbBackgroundUse is held, then joins every adopted closer.
void DuckDbWaitForBackgroundWork();

// How many statements the engine reads in sql, without running any: 0 when it does not parse,
// -1 when the library lacks the entry points (the question cannot be asked). When it does not
// parse, the engine's message goes to *parseError (when given and the engine has one).
int64_t DuckDbCountStatements(DuckDbInstance& instance, std::u16string_view sql, std::u16string* parseError = nullptr);
