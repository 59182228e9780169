// Table rebuild: new table, exact copy, old table dropped, dependents re-created.
#include "dbbuilder/data/schema/table_rebuild.h"

#include <algorithm>
#include <functional>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/last_error_text.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/schema/change_road.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/data/sql/db_workers.h"

namespace Dbb {

namespace {

// Replaces a table by building its successor under this temporary name, copying the rows, dropping
// the old table and renaming the new one into place. The SQL of dependents is read first, because
// SQLite deletes a table's indexes and triggers along with it, and is run again after the rename.
// Rows take one of two paths: a single INSERT ... SELECT when rowids are kept and no column is
// converted, otherwise a loop that binds and converts each value. Errors travel up through an
// error pointer into the last-error text, while progress and cancel requests are shared through
// G_SchemaChangeProgress.
constexpr const char16_t* kTemp = u"_dbb_rebuild_temp";

LastErrorText g_error;

struct CatalogRow {
  std::u16string type, name, sql;
};

// Rows with NULL sql are SQLite's automatic indexes, which the new table's own constraints create
// again. Indexes and triggers are found by the table they belong to, views by their text.
std::vector<CatalogRow> Dependents(sqlite3* db, const std::u16string& table) {
  std::vector<CatalogRow> rows;
  DbStatement own(db,
                  u"SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE AND type IN ('index', 'trigger') "
                  u"AND sql IS NOT NULL;",
                  {table});
  while (own.Row())
    rows.push_back({DbColumnText(own.get(), 0), DbColumnText(own.get(), 1), DbColumnText(own.get(), 2)});
  DbStatement views(db, u"SELECT name, sql FROM sqlite_master WHERE type = 'view' AND sql IS NOT NULL;");
  while (views.Row()) {
    const std::u16string sql = DbColumnText(views.get(), 1);
    // A view is taken when the table's name occurs anywhere in its SQL, so orders also catches a
    // view on orders_old. Such a view is simply dropped and created again.
    if (sql.find(table) != std::u16string::npos) rows.push_back({u"view", DbColumnText(views.get(), 0), sql});
  }
  return rows;
}

enum class Target { Integer, Real, Blob, Text };

// Only these exact names convert; BIGINT, VARCHAR(20) and an empty type all become Text.
// DBB_Alter_FindConversionFailures tests the same integer and real names, so change both together
// or the check and the rebuild will disagree.
Target TargetOf(const std::u16string& type) {
  const std::u16string t = AsciiUpperCopy(TrimSpaces(type));
  if (t == u"INTEGER" || t == u"INT") return Target::Integer;
  if (t == u"REAL" || t == u"FLOAT" || t == u"DOUBLE") return Target::Real;
  if (t == u"BLOB") return Target::Blob;
  return Target::Text;
}

bool OptionsSay(const std::u16string& ddl, const char16_t* word) {
  // Searching from the last closing parenthesis keeps column names out of it: a column called
  // without_tax does not count, while ") WITHOUT ROWID" does.
  const size_t close = ddl.rfind(u')');
  return close != std::u16string::npos && AsciiUpperCopy(ddl.substr(close)).find(word) != std::u16string::npos;
}

// A name for the rowid that no column of the old or the new table takes; "" when all are taken.
std::u16string RowidName(sqlite3* db, const std::u16string& table, const std::vector<DbbRebuildColumn>& map) {
  std::vector<std::u16string> names;
  for (const DbbRebuildColumn& c : map) names.push_back(c.name);
  DbStatement info(db, u"PRAGMA table_xinfo(" + QuoteSqlIdent(table) + u");");
  while (info.Row()) names.push_back(DbColumnText(info.get(), 1));
  // A real column with one of these names hides SQLite's alias for the rowid. With a column called
  // rowid in either table, _rowid_ is used instead.
  for (const char16_t* candidate : {u"rowid", u"_rowid_", u"oid"}) {
    bool taken = false;
    for (const std::u16string& n : names) taken = taken || AsciiEqualIgnoreCase(n, candidate);
    if (!taken) return candidate;
  }
  return u"";
}

// A table with fewer rows is finished by the first statement alone. With exactly this many, the
// second one still runs and finds nothing.
constexpr int64_t kFirstChunkRows = 16384;

// Every row copied as stored, in rowid order, by the library (INSERT ... SELECT, no value passing
// through here). A first chunk of rows tells how many library steps a row takes; the rest go in
// one statement, whose steps are counted into rows for the progress while it runs, and which a
// cancel interrupts. `values` selects the rowid and the columns of `names` in their order.
bool CopyAsStored(sqlite3* db, const std::u16string& table, const std::u16string& rowid, const std::u16string& names,
                  const std::u16string& values, SchemaChangeProgress* progress, std::u16string* error) {
  const std::u16string head = u"INSERT INTO " + std::u16string(kTemp) + u" (" + names + u") SELECT " + values +
                              u" FROM " + QuoteSqlIdent(table);
  // The order by rowid makes the first chunk the lowest rowids, and they are copied unchanged. The
  // highest one in the temporary table is therefore the exact point after which the rest begins.
  DbStatement first(db, head + u" ORDER BY " + rowid + u" LIMIT " + FormatIntU16(kFirstChunkRows) + u";"),
      rest(db, head + u" WHERE " + rowid + u" > ?;"),
      last(db, u"SELECT max(" + rowid + u") FROM " + std::u16string(kTemp) + u";");
  for (const DbStatement* s : {&first, &rest, &last})
    if (!s->ok()) {
      *error = u"Failed to prepare temp insert: " + s->error();
      return false;
    }
  const auto canceled = [&] { return progress && progress->cancel.load() != 0; };
  if (DbStep(first.get()) != kDbDone) {
    *error = u"Failed to insert row into temp table: " + DbErrorMessage(db);
    return false;
  }
  const int64_t copied = DbChanges(db);
  if (progress) progress->rowsDone.store(copied);
  if (canceled()) {
    *error = kSchemaChangeCanceled;
    return false;
  }
  if (copied < kFirstChunkRows) return true;
  if (DbStep(last.get()) != kDbRow) {
    *error = u"Failed to read rows from old table: " + DbErrorMessage(db);
    return false;
  }
  DbBindInt(rest.get(), 1, DbColumnInt(last.get(), 0));
  // The floor of 1.0 keeps the division below from meeting zero. If 16384 rows took 163840 steps,
  // a row costs 10 steps, and every 1000 further steps count as 100 rows.
  const double stepsPerRow = std::max(1.0, double(DbStatementSteps(first.get())) / double(copied));
  const int64_t total = progress ? progress->rowsTotal.load() : 0;
  int rc = 0;
  {
    // The watch is asked once per kDbProgressSteps steps (the statement's own step count is
    // only told when it ends). An estimate until the statement ends: never the whole count.
    int64_t asked = 0;
    std::function<bool()> report;
    if (progress)
      report = [&] {
        const int64_t done = copied + int64_t(double(++asked * kDbProgressSteps) / stepsPerRow);
        // With 20000 rows in total, the estimate stays between 16384 and 19999 however far off the
        // steps per row are. The lower bound also stops the count from going backwards.
        progress->rowsDone.store(std::max(copied, std::min(done, total - 1)));
        return canceled();
      };
    const DbProgressWatch watch(db, report);
    rc = DbStep(rest.get());
  }
  // A canceled statement ends with an error code like any other failure, so the cancel flag
  // decides which message is given.
  if (rc != kDbDone) {
    *error = canceled() ? std::u16string(kSchemaChangeCanceled)
                        : u"Failed to insert row into temp table: " + DbErrorMessage(db);
    return false;
  }
  // The change count now covers only the second statement, so the first chunk is added: 16384 +
  // 3616 = 20000.
  if (progress) progress->rowsDone.store(copied + DbChanges(db));
  return true;
}

// Every row of table into the temporary table; the statements are gone when it returns, so the
// old table can be dropped.
bool CopyRows(sqlite3* db, const std::u16string& table, const std::vector<DbbRebuildColumn>& map, bool rowids,
              int action, std::u16string* error) {
  // Without rowids a literal 0 fills the slot, so the table's columns start at index 1 of the
  // source row in both cases.
  const std::u16string rowid = rowids ? RowidName(db, table, map) : u"0";
  if (rowid.empty()) {
    *error = u"Failed to read rows from old table: its columns take every name of the rowid";
    return false;
  }
  DbStatement source(db, u"SELECT " + rowid + u", * FROM " + QuoteSqlIdent(table) + u";");
  if (!source.ok()) {
    *error = u"Failed to read rows from old table: " + source.error();
    return false;
  }
  std::vector<const DbbRebuildColumn*> filled;
  std::u16string names = rowids ? rowid : u"", marks = rowids ? u"?" : u"";
  for (const DbbRebuildColumn& c : map) {
    // Columns marked None are left out of the INSERT, so SQLite fills them from their default or
    // generated expression.
    if (c.copy == RebuildCopy::None) continue;
    filled.push_back(&c);
    names += (names.empty() ? u"" : u", ") + QuoteSqlIdent(c.name);
    marks += marks.empty() ? u"?" : u", ?";
  }
  // SQL has no form for an empty column list, so when nothing is copied each source row becomes
  // one row of defaults.
  DbStatement insert(db, names.empty() ? u"INSERT INTO " + std::u16string(kTemp) + u" DEFAULT VALUES;"
                                       : u"INSERT INTO " + std::u16string(kTemp) + u" (" + names + u") VALUES (" +
                                             marks + u");");
  if (!insert.ok()) {
    *error = u"Failed to prepare temp insert: " + insert.error();
    return false;
  }
  // Source columns by name, without regard to ASCII case.
  std::vector<int> from;
  const int count = DbColumnCount(source.get());
  for (const DbbRebuildColumn* c : filled) {
    int at = -1;
    // Index 0 is the rowid slot and is skipped. A column absent from the old table keeps -1 and is
    // filled with NULL.
    for (int j = 1; j < count && at < 0; ++j)
      if (AsciiEqualIgnoreCase(DbColumnName(source.get(), j), c->name)) at = j;
    from.push_back(at);
  }
  SchemaChangeProgress* progress = G_SchemaChangeProgress.load();
  if (progress) {
    progress->rowsDone.store(0);
    progress->rowsTotal.store(DbQueryInt(db, u"SELECT COUNT(*) FROM " + QuoteSqlIdent(table) + u";", 0));
  }
  // The direct copy pages by rowid, so it needs rowids as well as columns that all go over as
  // stored. One converted column sends the whole table through the loop.
  bool asStored = rowids;
  for (const DbbRebuildColumn* c : filled) asStored = asStored && c->copy == RebuildCopy::AsStored;
  if (asStored) {
    std::u16string values = rowid;
    for (size_t i = 0; i < filled.size(); ++i)
      values += u", " + (from[i] < 0 ? std::u16string(u"NULL") : QuoteSqlIdent(DbColumnName(source.get(), from[i])));
    return CopyAsStored(db, table, rowid, names, values, progress, error);
  }
  sqlite3_stmt* in = insert.get();
  sqlite3_stmt* src = source.get();
  int64_t copied = 0;
  int rc;
  while ((rc = DbStep(src)) == kDbRow) {
    // Progress and cancel are looked at once per 1024 rows. The && means rows are counted only
    // when there is a progress object.
    if (progress && (++copied & 1023) == 0) {
      progress->rowsDone.store(copied);
      if (progress->cancel.load()) {
        *error = kSchemaChangeCanceled;
        return false;
      }
    }
    const int64_t rowid = DbColumnInt(src, 0);
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
    // comes before the first bind of each row.
    DbReset(in);
    int index = 1;
    if (rowids) DbBindInt(in, index++, rowid);
    for (size_t i = 0; i < filled.size(); ++i, ++index) {
      const DbbRebuildColumn& c = *filled[i];
      if (from[i] < 0) {
        DbBindNull(in, index);
        continue;
      }
      sqlite3_value* v = DbColumnValue(src, from[i]);
      const int type = DbValueType(v);
      // Binding the value itself keeps its storage class, and NULL stays NULL whatever the target
      // type.
      if (c.copy == RebuildCopy::AsStored || type == kDbTypeNull) {
        DbBindValue(in, index, v);
        continue;
      }
      const std::u16string text = DbValueText(v);
      bool converted = true;
      // Integer and Real take values already stored as numbers directly and parse the text of
      // others. Blob and Text accept anything, so only the two numeric targets can leave converted
      // false.
      switch (TargetOf(c.type)) {
        case Target::Integer: {
          int64_t n = 0;
          if (type == 1) DbBindInt(in, index, DbValueInt(v));
          else if ((converted = DBB_Rebuild_ParseInteger(text, &n) != 0)) DbBindInt(in, index, n);
          break;
        }
        case Target::Real: {
          double d = 0;
          if (type == 1 || type == 2) DbBindDouble(in, index, DbValueDouble(v));
          else if ((converted = DBB_Rebuild_ParseReal(text, &d) != 0)) DbBindDouble(in, index, d);
          break;
        }
        case Target::Blob:
          if (type == 4) DbBindValue(in, index, v);
          else DbBindText(in, index, text);
          break;
        case Target::Text:
          DbBindText(in, index, text);
          break;
      }
      if (converted) continue;
      // For the text abc in an INTEGER column, kConvertNull stores NULL and kConvertKeepText
      // stores abc. Any other action ends the rebuild, naming the row and column.
      if (action == kConvertNull) {
        DbBindNull(in, index);
      } else if (action == kConvertKeepText) {
        DbBindText(in, index, text);
      } else {
        *error = u"Conversion aborted on row " + FormatIntU16(rowid) + u", column " + c.name + u": " + text;
        return false;
      }
    }
    if (DbStep(in) != kDbDone) {
      *error = u"Failed to insert row into temp table: " + DbErrorMessage(db);
      return false;
    }
  }
  // The loop ends both at the last row and on a read error. Without this test, a partial copy
  // would pass as complete.
  if (rc != kDbDone) {
    *error = u"Failed to read rows from old table: " + DbErrorMessage(db);
    return false;
  }
  if (progress) progress->rowsDone.store(copied);  // the rows after the last thousand too
  return true;
}

// True when a statement compiles (prepared, never run).
bool Compiles(sqlite3* db, const std::u16string& sql, std::u16string* message) {
  DbStatement s(db, sql);
  if (!s.ok()) *message = s.error();
  return s.ok();
}

// Indexes, triggers and views back, in the order they were made. SQLite checks a trigger's
// body and a view's query only when they are used, so each is compiled once here: the
// statements that fire a trigger are prepared (not run), a view is prepared as a query. What no
// longer compiles is dropped and named in the log and the notices.
void RecreateDependents(sqlite3* db, const std::u16string& table, const std::vector<CatalogRow>& dependents,
                        const std::vector<DbbRebuildColumn>& map, std::vector<std::u16string>* notices) {
  const std::u16string t = QuoteSqlIdent(table);
  std::u16string assign;
  // Takes the first column that is not generated, because SQLite rejects an UPDATE of a generated
  // one. If every column is generated, the UPDATE test is skipped.
  for (const DbbRebuildColumn& c : map)
    if (!c.is_generated && assign.empty()) assign = QuoteSqlIdent(c.name) + u" = " + QuoteSqlIdent(c.name);
  for (const CatalogRow& d : dependents) {
    if (d.type == u"index" && d.name.rfind(u"sqlite_autoindex_", 0) == 0) continue;
    std::u16string message;
    bool ok = DbExecSingle(db, d.sql, &message) == kDbOk;
    if (ok && d.type == u"trigger") {
      // A trigger's event is not known here, so all three kinds of statement are compiled; SQLite
      // compiles the trigger body along with the one that fires it.
      ok = Compiles(db, u"INSERT INTO " + t + u" DEFAULT VALUES;", &message) &&
           Compiles(db, u"DELETE FROM " + t + u";", &message) &&
           (assign.empty() || Compiles(db, u"UPDATE " + t + u" SET " + assign + u";", &message));
      if (!ok) DbExecSingle(db, u"DROP TRIGGER " + QuoteSqlIdent(d.name) + u";", nullptr);
    } else if (ok && d.type == u"view") {
      ok = Compiles(db, u"SELECT * FROM " + QuoteSqlIdent(d.name) + u";", &message);
      if (!ok) DbExecSingle(db, u"DROP VIEW " + QuoteSqlIdent(d.name) + u";", nullptr);
    }
    if (ok) continue;
    const std::u16string notice =
        u"The " + d.type + u" " + d.name + u" of table " + table + u" no longer compiles and was not re-created: " + message;
    DbbLog(1, notice);
    if (notices) notices->push_back(notice);
  }
}

// The copy and the swap, inside the caller's transaction or savepoint.
bool Rebuild(sqlite3* db, const std::u16string& table, const std::u16string& ddl,
             const std::vector<DbbRebuildColumn>& map, int action, std::vector<std::u16string>* notices,
             std::u16string* error) {
  DbLock lock(db);
  const std::u16string head = u"CREATE TABLE " + QuoteSqlIdent(table);
  // The text must begin exactly as QuoteSqlIdent writes the name, because the rest is appended to
  // the temporary name. An unquoted name or IF NOT EXISTS is refused before anything is changed.
  if (ddl.compare(0, head.size(), head) != 0) {
    *error = u"Failed to create temp table with new schema: the statement does not create " + table;
    return false;
  }
  const std::vector<CatalogRow> dependents = Dependents(db, table);
  std::u16string message;
  if (DbExecSingle(db, u"CREATE TABLE " + std::u16string(kTemp) + ddl.substr(head.size()), &message) != kDbOk) {
    *error = u"Failed to create temp table with new schema: " + message;
    return false;
  }
  SchemaStep("rebuild_created");
  const bool rowids = !OptionsSay(ddl, u"WITHOUT");
  if (!CopyRows(db, table, map, rowids, action, error)) return false;
  SchemaStep("rebuild_copied");
  // Indexes go with the table, but views outlive DROP TABLE, and re-creating one would collide
  // with the name still in place.
  for (const CatalogRow& d : dependents)
    if (d.type == u"view" || d.type == u"trigger")
      DbExecSingle(db, (d.type == u"view" ? u"DROP VIEW " : u"DROP TRIGGER ") + QuoteSqlIdent(d.name) + u";", nullptr);
  if (DbExecSingle(db, u"DROP TABLE " + QuoteSqlIdent(table) + u";", &message) != kDbOk) {
    *error = u"Failed to drop old table: " + message;
    return false;
  }
  SchemaStep("rebuild_dropped");
  // The legacy rename leaves the rest of the schema as written: references to the table's name
  // were right before and are right again once the new table has that name.
  DbExecSingle(db, u"PRAGMA legacy_alter_table = ON;", nullptr);
  const int renamed =
      DbExecSingle(db, u"ALTER TABLE " + std::u16string(kTemp) + u" RENAME TO " + QuoteSqlIdent(table) + u";", &message);
  // Switched off before the result is looked at, so a failed rename does not leave the setting on.
  DbExecSingle(db, u"PRAGMA legacy_alter_table = OFF;", nullptr);
  if (renamed != kDbOk) {
    *error = u"Failed to rename temp table: " + message;
    return false;
  }
  SchemaStep("rebuild_renamed");
  RecreateDependents(db, table, dependents, map, notices);
  const DbTriggersOff ownWrites(db);
  // Map entries with a field id tie a metadata row to its column, so a renamed column keeps its
  // field. Entries without one are passed over.
  for (const DbbRebuildColumn& c : map)
    if (!c.field_id.empty())
      DbStatement(db, u"UPDATE _dbb_fields SET column_name = ? WHERE field_id = ?;", {c.name, c.field_id}).Run();
  if (HasDbbMetadata(db)) DbStatement(db, u"UPDATE _dbb_meta SET modified_at = ?;", {NowTimestamp()}).Run();
  SchemaStep("rebuild_done");
  return true;
}

}  // namespace

std::u16string DBB_Rebuild_GetLastError() { return g_error.Get(); }

void DBB_Rebuild_SetLastError(const std::u16string& text) {
  g_error.Set(text);
}

// Returns 0 and leaves *value untouched both for text that is no number and for a number the
// parser does not report as an integer.
int DBB_Rebuild_ParseInteger(const std::u16string& text, int64_t* value) {
  int64_t isInt = 0, i = 0;
  double r = 0;
  if (!ParseNumberText(text, &isInt, &i, &r, u".") || !isInt) return 0;
  *value = i;
  return 1;
}

// Accepts whole numbers too and widens them, so 12 becomes 12.0.
int DBB_Rebuild_ParseReal(const std::u16string& text, double* value) {
  int64_t isInt = 0, i = 0;
  double r = 0;
  if (!ParseNumberText(text, &isInt, &i, &r, u".")) return 0;
  *value = isInt ? double(i) : r;
  return 1;
}

int DBB_RebuildTable(sqlite3* db, const std::u16string& dbPath, const std::u16string& table,
                     const std::u16string& targetDdl, const std::vector<DbbRebuildColumn>& columnMap,
                     int conversionAction, std::vector<std::u16string>* notices) {
  // Cleared first, so that after a successful call no message from an earlier failure remains.
  DBB_Rebuild_SetLastError(u"");
  std::u16string error;
  auto fail = [&](const std::u16string& text) {
    DBB_Rebuild_SetLastError(text);
    return 0;
  };
  if (!db) return fail(u"Database handle is null");
  if (table.empty() || targetDdl.empty()) return fail(u"Table name or target DDL is empty");
  // An empty path gives an empty backup name, which is handed on to RunSchemaWork as it is.
  const std::string backup =
      dbPath.empty() ? std::string() : BackupNameForTable(Utf16ToUtf8(dbPath), ".pre-rebuild-", table);
  // The lambda captures by reference and fills the error string given to it; a false result ends
  // up in the last-error text through fail, which also supplies the 0.
  const bool ok = RunSchemaWork(
      db, backup,
      [&](std::u16string* workError) {
        return Rebuild(db, table, targetDdl, columnMap, conversionAction, notices, workError);
      },
      &error);
  return ok ? 1 : fail(error);
}

}  // namespace Dbb
