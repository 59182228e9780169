// DB Builder global variables ($$name): named, typed values shared by scripts, expressions, forms
// and lists; the persistent ones live in the _dbb_globals table of the bound database.
//
// Names are normalised (spaces trimmed, every leading "$" dropped, lower-cased), so "$$Total",
// "$total" and " TOTAL " are one variable. Changes made during a record commit belong to it: the
// outermost Begin snapshots the variables, Rollback restores them, and the persistent changes are
// written by Persist inside the record's own transaction, just before its COMMIT, so the record
// and its globals are stored or dropped together.
//
// On-disk format (frozen): _dbb_globals (var_name TEXT PRIMARY KEY, var_type TEXT NOT NULL
// DEFAULT 'text', var_value TEXT NOT NULL DEFAULT '', is_persistent INTEGER NOT NULL DEFAULT 0).
//
// Everything runs on the user-interface thread; listeners run inside the call that notifies them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace Dbb {

struct ExprContext;

struct GlobalVar {
  std::u16string name;  // normalised
  std::u16string type;  // text, integer, real, bool, date, time, timestamp
  std::u16string textValue;
  int64_t intValue = 0;
  double realValue = 0;
  int64_t isNull = 0;
  int64_t persistent = 0;
};

std::u16string NormalizeGlobalName(std::u16string_view name);
bool IsValidGlobalType(std::u16string_view type);

// 1 set, 0 refused (empty name, unknown type; the reason is the last error).
int SetGlobalVar(std::u16string_view name, std::u16string_view value, std::u16string_view type, int64_t persistent);
int SetGlobalVarNull(std::u16string_view name, std::u16string_view type, int64_t persistent);
int GetGlobalVar(std::u16string_view name, GlobalVar* out);
int GlobalVarExists(std::u16string_view name);
void ListGlobalVars(std::vector<GlobalVar>* out);

// Binds the database (resetting everything) and loads its persistent variables; 1.
int InitGlobalVars(sqlite3* db);
// Another database than the bound one is bound; the bound one adds the rows missing in memory.
// 0 when no database is given and none is bound.
int LoadPersistentGlobals(sqlite3* db);
void ResetGlobalVars();
std::u16string GlobalVarsLastError();

// Transactions nest by depth: only the outermost Begin snapshots, only the outermost Commit or
// Rollback acts. Commit and Rollback answer 0 when none is open.
int BeginGlobalsTransaction();
// Writes the change log of the outermost transaction; 1, or 0 at the first failed write with
// "Failed to store global variable '$$<name>': <reason>" in *error (the log is kept, so a rollback
// follows). Inside an inner transaction nothing is written yet.
int PersistGlobalsChanges(std::u16string* error);
int CommitGlobalsTransaction();
int RollbackGlobalsTransaction();
int GlobalsTransactionDepth();

// 1 written (or skipped for a read-only database), 0 failed with the reason as the last error.
int WriteGlobalVarRow(std::u16string_view name, std::u16string_view type, std::u16string_view value,
                      int64_t persistent);

using GlobalsListenerProc = void (*)(const std::u16string& name, void* data);
void AddGlobalsListener(GlobalsListenerProc proc, void* data);
void RemoveGlobalsListener(GlobalsListenerProc proc, void* data);
void NotifyGlobalsListeners(const std::u16string& name);

// Copies every variable into the context's globals; 0 without a context.
int ResolveGlobalForExpr(ExprContext* ctx);
// An auto-enter expression's value; an error of the evaluation also becomes the last error.
std::u16string DBB_AutoEnterEval(std::u16string_view expression, std::u16string* error);

// Fills the data layer's globals transaction slots and the expression resolver (start-up).
void RegisterGlobalVars();

}  // namespace Dbb
