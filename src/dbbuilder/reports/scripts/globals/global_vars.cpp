// The global-variable store; see global_vars.h.
#include "dbbuilder/reports/scripts/globals/global_vars.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/expr/expr_template.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/sql/db_access.h"

namespace Dbb {

namespace {

constexpr int kSqliteReadOnly = 8;
constexpr std::u16string_view kCreateTable =
    u"CREATE TABLE IF NOT EXISTS _dbb_globals (var_name TEXT PRIMARY KEY, var_type TEXT NOT NULL DEFAULT 'text', "
    u"var_value TEXT NOT NULL DEFAULT '', is_persistent INTEGER NOT NULL DEFAULT 0);";
constexpr std::u16string_view kSelectPersistent =
    u"SELECT var_name, var_type, var_value, is_persistent FROM _dbb_globals WHERE is_persistent = 1;";

// One persistent set made inside a transaction, held back until PersistGlobalsChanges writes it. A
// variable set twice has two entries.
struct Change {
  std::u16string name, type, value;
  int64_t persistent = 0;
};

struct Listener {
  GlobalsListenerProc proc;
  void* data;
};

// The whole state of the module. The vars and snapshot maps are keyed by normalised name, depth
// counts the Begin calls still open, and db is the bound connection, which nothing here closes.
struct Store {
  std::map<std::u16string, GlobalVar> vars;
  std::map<std::u16string, GlobalVar> snapshot;
  std::vector<Change> changeLog;
  std::vector<Listener> listeners;
  int depth = 0;
  sqlite3* db = nullptr;
  std::u16string lastError;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
Store& S() {
  static Store store;
  return store;
}

std::u16string CleanType(std::u16string_view type) { return AsciiLowerCopy(TrimSpaces(type)); }

// Leading sign and decimal digits; 0 when none (saturating).
int64_t LeadingDecimal(std::u16string_view v) {
  size_t i = 0;
  while (i < v.size() && (v[i] == u' ' || v[i] == u'\t')) ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == u'+' || v[i] == u'-')) negative = v[i++] == u'-';
  uint64_t n = 0;
  // The magnitude of INT64_MIN is one more than INT64_MAX, so a negative number may go one
  // further.
  const uint64_t cap = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  // The limit is tested before multiplying, so n cannot wrap around. Once at the cap it stays
  // there for all further digits. "12abc" stops at the "a" and gives 12.
  for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i) n = n > (cap - (v[i] - u'0')) / 10 ? cap : n * 10 + (v[i] - u'0');
  // The negative cap does not fit into int64_t as a positive number, so it is answered directly
  // instead of being negated.
  return negative ? (n == cap ? INT64_MIN : -int64_t(n)) : int64_t(n);
}

// The variable a value text gives under a (clean, valid) type.
GlobalVar Converted(const std::u16string& name, const std::u16string& type, std::u16string_view v, int64_t persistent) {
  GlobalVar g;
  g.name = name;
  g.type = type;
  g.persistent = persistent ? 1 : 0;
  g.realValue = LeadingDouble(v);
  // Integer, real and bool rebuild the text from the parsed number, so text and number agree and
  // the stored form is uniform: "12abc" as an integer keeps only 12.
  if (type == u"integer") {
    g.intValue = LeadingDecimal(v);
    g.textValue = DBB_IntToText(g.intValue);
  } else if (type == u"real") {
    g.intValue = std::isfinite(g.realValue) ? int64_t(std::trunc(g.realValue)) : 0;
    g.textValue = DBB_FormatReal(g.realValue, -1, u".");
  } else if (type == u"bool") {
    // Case and outer spaces do not matter: " Yes " gives 1. Any other text, including "2", gives
    // 0. The real value is set again because the one read from the text would be wrong for words
    // such as "true".
    const std::u16string b = CleanType(v);
    g.intValue = (b == u"1" || b == u"true" || b == u"yes") ? 1 : 0;
    g.realValue = double(g.intValue);
    g.textValue = g.intValue ? u"1" : u"0";
  } else {
    // Text, date, time and timestamp keep the text exactly as given, with no check of its form.
    // The integer is only its leading number: "2024-05-01" gives 2024.
    g.intValue = LeadingDecimal(v);
    g.textValue = std::u16string(v);
  }
  return g;
}

std::u16string UnknownTypeText(std::u16string_view type, const std::u16string& name) {
  return u"Unknown var_type '" + std::u16string(type) + u"' for global variable '$$" + name + u"'";
}

void LogLine(int64_t level, const std::u16string& text) {
  std::fprintf(stderr, "%s\n", Utf16ToUtf8(text).c_str());
  DbbLog(level, text);
}

bool BoundWritable() { return S().db && !DbIsReadOnly(S().db, u"main"); }

// Steps 1 and 2 of a set: the clean name and type, or 0 with the reason.
bool CheckNameAndType(std::u16string_view name, std::u16string_view type, std::u16string* cleanName,
                      std::u16string* cleanType) {
  *cleanName = NormalizeGlobalName(name);
  // Tested after normalising, so a name made only of spaces and "$" signs is refused too.
  if (cleanName->empty()) {
    S().lastError = u"Global variable name cannot be empty";
    return false;
  }
  *cleanType = CleanType(type);
  if (!IsValidGlobalType(*cleanType)) {
    // The message quotes the type as the caller wrote it, not the cleaned form.
    S().lastError = UnknownTypeText(type, *cleanName);
    return false;
  }
  return true;
}

// Stores the variable, then writes or logs its persistent change and notifies.
int Put(GlobalVar g) {
  Store& s = S();
  // Copied because g is moved into the map before the listeners are told the name.
  const std::u16string name = g.name;
  if (g.persistent && s.db) {
    // A read-only database does not refuse the set: the variable still changes in memory, and the
    // last error tells that it was not stored.
    if (DbIsReadOnly(s.db, u"main")) {
      s.lastError = u"The database is read-only: global variable '$$" + name + u"' was not stored.";
      DbbLog(1, s.lastError);
    } else if (s.depth > 0) {
      // Inside a transaction the row waits in the log, so that a rollback can drop it together
      // with the record's own changes.
      s.changeLog.push_back({name, g.type, g.textValue, 1});
    } else {
      WriteGlobalVarRow(name, g.type, g.textValue, 1);
    }
  }
  s.vars[name] = std::move(g);
  // Comes after the map is updated, so a listener that reads the variable gets the new value.
  NotifyGlobalsListeners(name);
  return 1;
}

// Reads the persistent rows; each valid one is handed over, each invalid one diagnosed.
template <typename Row>
void ReadPersistentRows(Row&& row) {
  sqlite3_stmt* stmt = nullptr;
  // Also the way out when the table does not exist, as in a read-only database where
  // InitGlobalVars could not create it: no rows are read.
  if (DbPrepare(S().db, kSelectPersistent, &stmt) != kDbOk) return;
  while (DbStep(stmt) == kDbRow) {
    const std::u16string name = NormalizeGlobalName(DbColumnText(stmt, 0));
    const std::u16string storedType = DbColumnText(stmt, 1);
    const std::u16string type = CleanType(storedType);
    if (!IsValidGlobalType(type)) {
      S().lastError = UnknownTypeText(storedType, name);
      LogLine(1, u"[DBB_Globals] Diagnostic: " + S().lastError);
      // One row with an unknown type is logged and left out; the rows after it are still read.
      continue;
    }
    row(name, type, DbColumnText(stmt, 2), DbColumnInt(stmt, 3));
  }
  DbFinalize(stmt);
}

}  // namespace

// Spaces are trimmed before the "$" signs are dropped, so " $$Total" gives "total", but a space
// after the last "$" stays part of the name.
std::u16string NormalizeGlobalName(std::u16string_view name) {
  std::u16string_view n = TrimSpaces(name);
  while (!n.empty() && n.front() == u'$') n.remove_prefix(1);
  return AsciiLowerCopy(n);
}

bool IsValidGlobalType(std::u16string_view type) {
  const std::u16string t = CleanType(type);
  return t == u"text" || t == u"integer" || t == u"real" || t == u"bool" || t == u"date" || t == u"time" ||
         t == u"timestamp";
}

int SetGlobalVar(std::u16string_view name, std::u16string_view value, std::u16string_view type, int64_t persistent) {
  std::u16string n, t;
  if (!CheckNameAndType(name, type, &n, &t)) return 0;
  return Put(Converted(n, t, value, persistent));
}

// Only the null flag, type and persistence are set; the text stays empty and the numbers 0.
// Readers must test isNull first, as ResolveGlobalForExpr does.
int SetGlobalVarNull(std::u16string_view name, std::u16string_view type, int64_t persistent) {
  std::u16string n, t;
  if (!CheckNameAndType(name, type, &n, &t)) return 0;
  GlobalVar g;
  g.name = n;
  g.type = t;
  g.isNull = 1;
  g.persistent = persistent ? 1 : 0;
  return Put(std::move(g));
}

int GetGlobalVar(std::u16string_view name, GlobalVar* out) {
  const std::u16string n = NormalizeGlobalName(name);
  if (n.empty() || !out) return 0;
  auto it = S().vars.find(n);
  if (it == S().vars.end()) return 0;
  *out = it->second;
  return 1;
}

int GlobalVarExists(std::u16string_view name) {
  const std::u16string n = NormalizeGlobalName(name);
  return !n.empty() && S().vars.count(n) ? 1 : 0;
}

void ListGlobalVars(std::vector<GlobalVar>* out) {
  if (!out) return;
  out->clear();
  // The map is ordered, so the list comes out sorted by normalised name.
  for (const auto& [name, g] : S().vars) out->push_back(g);
}

int InitGlobalVars(sqlite3* db) {
  // Must come before the binding, since the reset also clears the database pointer. The reference
  // taken next stays good because the store is assigned to, not replaced by another object.
  ResetGlobalVars();
  Store& s = S();
  s.db = db;
  if (!db) return 1;
  if (!DbIsReadOnly(db, u"main")) DbExec(db, kCreateTable);
  ReadPersistentRows([&](const std::u16string& name, const std::u16string& type, const std::u16string& value,
                         int64_t persistent) {
    if (name.empty()) return;
    GlobalVar g = Converted(name, type, value, persistent);
    // Written straight into the map: a load must not write the rows back or notify for each one,
    // as Put would. If two stored names normalise to the same one, the later row wins.
    s.vars[name] = std::move(g);
  });
  return 1;
}

int LoadPersistentGlobals(sqlite3* db) {
  if (db && db != S().db) return InitGlobalVars(db);
  if (!S().db) return 0;
  ReadPersistentRows([](const std::u16string& name, const std::u16string& type, const std::u16string& value,
                        int64_t persistent) {
    // Values already in memory win over the stored ones. New ones go through SetGlobalVar, so
    // listeners hear of each, unlike in InitGlobalVars.
    if (!name.empty() && !S().vars.count(name)) SetGlobalVar(name, value, type, persistent);
  });
  return 1;
}

// Assigning a fresh store also drops the listeners, the last error, the database binding and any
// open transaction depth. Listeners have to be added again afterwards.
void ResetGlobalVars() { S() = Store(); }

std::u16string GlobalVarsLastError() { return S().lastError; }

int BeginGlobalsTransaction() {
  Store& s = S();
  // An inner Begin only raises the depth; a second snapshot would overwrite the state that the
  // outermost rollback has to restore.
  if (s.depth++ > 0) return 1;
  s.changeLog.clear();
  s.snapshot = s.vars;
  return 1;
}

int PersistGlobalsChanges(std::u16string* error) {
  Store& s = S();
  // Only the outermost level writes, because an enclosing transaction may still be rolled back.
  if (s.depth > 1) return 1;
  if (BoundWritable()) {
    // Entries are replayed in the order they were made, so for a variable set twice the later
    // value replaces the earlier row.
    for (const Change& c : s.changeLog) {
      if (WriteGlobalVarRow(c.name, c.type, c.value, c.persistent)) continue;
      if (error) *error = u"Failed to store global variable '$$" + c.name + u"': " + s.lastError;
      return 0;
    }
  }
  // Reached only when no write failed. With no database or a read-only one, the entries are
  // dropped unwritten.
  s.changeLog.clear();
  return 1;
}

// Writes nothing to the database: entries still in the log are discarded, so PersistGlobalsChanges
// has to run first.
int CommitGlobalsTransaction() {
  Store& s = S();
  if (s.depth == 0) return 0;
  // With a depth of 2 this leaves 1 and keeps the log and the snapshot for the outer level.
  if (--s.depth > 0) return 1;
  s.changeLog.clear();
  s.snapshot.clear();
  // The depth is already 0 here, so a listener that sets a persistent variable writes its row at
  // once instead of logging it.
  NotifyGlobalsListeners(u"");
  return 1;
}

int RollbackGlobalsTransaction() {
  Store& s = S();
  if (s.depth == 0) return 0;
  // An inner rollback restores nothing by itself; its changes stay until the outermost level ends.
  if (--s.depth > 0) return 1;
  s.changeLog.clear();
  s.vars = std::move(s.snapshot);
  // A moved-from map has no guaranteed content, so it is emptied explicitly.
  s.snapshot.clear();
  NotifyGlobalsListeners(u"");
  return 1;
}

int GlobalsTransactionDepth() { return S().depth; }

int WriteGlobalVarRow(std::u16string_view name, std::u16string_view type, std::u16string_view value,
                      int64_t persistent) {
  Store& s = S();
  if (!s.db) return 0;
  if (DbIsReadOnly(s.db, u"main")) return 1;
  // Lives to the end of the function, so it covers the prepare and the step below.
  const DbTriggersOff ownWrite(s.db);
  sqlite3_stmt* stmt = nullptr;
  if (DbPrepare(s.db,
                u"INSERT OR REPLACE INTO _dbb_globals (var_name, var_type, var_value, is_persistent) VALUES (?, ?, ?, ?);",
                &stmt) != kDbOk) {
    s.lastError = u"Prepare failed for globals write: " + DbErrorMessage(s.db);
    return 0;
  }
  DbBindText(stmt, 1, name);
  DbBindText(stmt, 2, type);
  DbBindText(stmt, 3, value);
  DbBindInt(stmt, 4, persistent);
  const int rc = DbStep(stmt);
  // Code and message are read before the statement is finalised, because they belong to the
  // connection and later calls on it can change them.
  const int code = DbErrorCode(s.db);
  const std::u16string message = DbErrorMessage(s.db);
  DbFinalize(stmt);
  if (rc == kDbDone) return 1;
  // The low byte of an extended SQLite result code is its primary code: 264 & 0xff is 8,
  // read-only. This catches a database that only proves read-only at the write, and it counts as
  // skipped, like the test at the top.
  if ((code & 0xff) == kSqliteReadOnly) {
    s.lastError = u"The database is read-only: global variable '$$" + std::u16string(name) + u"' was not stored.";
    DbbLog(1, s.lastError);
    return 1;
  }
  s.lastError = u"Write global failed: " + message;
  return 0;
}

// Procedure and data together identify a listener: the same procedure with other data is a second
// one, while an exact repeat is ignored.
void AddGlobalsListener(GlobalsListenerProc proc, void* data) {
  if (!proc) return;
  for (const Listener& l : S().listeners)
    if (l.proc == proc && l.data == data) return;
  S().listeners.push_back({proc, data});
}

void RemoveGlobalsListener(GlobalsListenerProc proc, void* data) {
  if (!proc) return;
  auto& ls = S().listeners;
  for (auto it = ls.begin(); it != ls.end(); ++it)
    if (it->proc == proc && it->data == data) {
      ls.erase(it);
      // AddGlobalsListener lets no pair in twice, so one removal is enough; the erase has also
      // made the iterator unusable.
      return;
    }
}

void NotifyGlobalsListeners(const std::u16string& name) {
  // A copy: a listener may add or remove listeners while it runs.
  const std::vector<Listener> listeners = S().listeners;
  // A listener removed during this loop is still called in this round, so its data must outlive
  // the round; one that is added is first called in the next.
  for (const Listener& l : listeners) l.proc(name, l.data);
}

int ResolveGlobalForExpr(ExprContext* ctx) {
  if (!ctx) return 0;
  for (const auto& [name, g] : S().vars) {
    // Null is tested before the type, since a null variable still has a type and would otherwise
    // arrive as 0 or empty text. Date, time and timestamp take the last branch and arrive as text.
    if (g.isNull) ExprSetVarNull(ctx, name);
    else if (g.type == u"integer") ExprSetVarInt(ctx, name, g.intValue);
    else if (g.type == u"real") ExprSetVarReal(ctx, name, g.realValue);
    else if (g.type == u"bool") ExprSetVarBool(ctx, name, g.intValue);
    else ExprSetVarText(ctx, name, g.textValue);
  }
  return 1;
}

std::u16string DBB_AutoEnterEval(std::u16string_view expression, std::u16string* error) {
  std::u16string local;
  std::u16string* slot = error ? error : &local;
  // Cleared first, so that an old message in the caller's string is not taken for an error of this
  // evaluation.
  slot->clear();
  std::u16string value = DBB_EvalAutoEnterExpr(expression, slot);
  if (!slot->empty()) S().lastError = *slot;
  return value;
}

// Until this has run, the data layer does not reach these functions through its slots. The slots
// follow the life of a record commit: begin, then persist before the database commit, then commit
// or rollback.
void RegisterGlobalVars() {
  ExprSetGlobalResolver(ResolveGlobalForExpr);
  G_DbbGlobalsTransaction.begin = BeginGlobalsTransaction;
  G_DbbGlobalsTransaction.persist = [](std::u16string* error) { return PersistGlobalsChanges(error); };
  G_DbbGlobalsTransaction.commit = CommitGlobalsTransaction;
  G_DbbGlobalsTransaction.rollback = RollbackGlobalsTransaction;
}

}  // namespace Dbb
