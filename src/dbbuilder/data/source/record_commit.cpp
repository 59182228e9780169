// The record commit: a row's staged values written as one UPDATE with an optimistic check of the
// edited cells, or the pending new row as one INSERT, in a BEGIN IMMEDIATE transaction paired
// with the transaction of the DB Builder global variables.
//
// Nothing is lost: every step (BEGIN, prepare, each bind, the step, COMMIT) is checked; a failure
// rolls back, is told in user words, and leaves the file and the staged state (values, prior
// values, error entries, the pending new row) as they were, the serial number it took returned
// by the rollback. A row counts as saved only after its COMMIT. In nested mode the caller owns
// both transactions and the staged state, which it clears with DbbTableSource_ClearRowEdits.
//
//   BEGIN globals -> BEGIN IMMEDIATE -> serials -> statement -> globals rows -> COMMIT -> COMMIT globals
//        any failure after BEGIN: ROLLBACK -> ROLLBACK globals -> error (kind 3, translated)
//   UPDATE that changed no row: ROLLBACK, then "modified" (kind 1) or "deleted" (kind 2)
#include "dbbuilder/data/source/record_commit.h"

#include <sqlite3.h>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/expr/user_locale.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/source/field_types.h"
#include "dbbuilder/data/source/staged_edits.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

struct Cell {
  int64_t column;
  std::u16string value;
  DbbStoredValue prior;
};

bool IsRowidAlias(const DbbColumn& c) { return c.PrimaryKey != 0 && DbbDeclTypeIsInteger(c.DeclType); }

bool IsComputed(const DbbColumn& c) { return c.IsGenerated != 0 || c.CrossTableCalc != 0; }

bool BoxesAllowed(const DbbTableSource* ts, int64_t show, int64_t window) {
  return show && window && !ts->Quiet && G_DbbIsWindowVisible && G_DbbIsWindowVisible(window);
}

int Ask(const std::u16string& title, const std::u16string& text, int icon) {
  return G_DbbAskYesNoCancel ? G_DbbAskYesNoCancel(title, text, icon) : DbbAnswer_Cancel;
}

// The record commit's transaction with the globals' one; every step checked, the message of a
// failure read under the connection's lock with the failing call.
class CommitTransaction {
 public:
  CommitTransaction(sqlite3* db, bool nested) : db_(db), nested_(nested) {}
  ~CommitTransaction() { Rollback(); }

  bool Begin(std::u16string& message) {
    if (nested_) return true;
    if (G_DbbGlobalsTransaction.begin) G_DbbGlobalsTransaction.begin();
    open_ = true;
    DbLock lock(db_);
    if (DbBeginImmediate(db_) == SQLITE_OK) return true;
    message = DbErrorMessage(db_);
    open_ = false;
    if (G_DbbGlobalsTransaction.rollback) G_DbbGlobalsTransaction.rollback();
    return false;
  }

  bool Commit(std::u16string& message) {
    if (nested_ || !open_) return true;
    // The globals' rows go into the record's transaction, so both are stored or neither.
    if (G_DbbGlobalsTransaction.persist && !G_DbbGlobalsTransaction.persist(&message)) {
      Rollback();
      return false;
    }
    bool ok = false;
    {
      DbLock lock(db_);
      ok = DbCommit(db_) == SQLITE_OK;
      if (!ok) message = DbErrorMessage(db_);
    }
    if (!ok) {
      Rollback();  // a refused COMMIT (deferred constraints, a lock) leaves the transaction open
      return false;
    }
    open_ = false;
    if (G_DbbGlobalsTransaction.commit) G_DbbGlobalsTransaction.commit();
    return true;
  }

  void Rollback() {
    if (nested_ || !open_) return;
    open_ = false;
    DbRollback(db_);
    if (G_DbbGlobalsTransaction.rollback) G_DbbGlobalsTransaction.rollback();
  }

 private:
  sqlite3* db_;
  bool nested_;
  bool open_ = false;
};

// The auto-enter-on-modify value of a column, or nothing.
bool ModifyValue(const DbbColumn& c, std::u16string& value) {
  const std::u16string kind = AsciiLowerCopy(c.AutoEnterModify);
  if (kind == u"timestamp_modified" || kind == u"timestamp" || kind == u"modification_timestamp") {
    value = FormatIsoDateTime(CurrentLocalDate(), 1, 1);
    return true;
  }
  if (kind == u"modifier") {
    value = CurrentUserName();
    return true;
  }
  return false;
}

}  // namespace

int DbbBindCellValue(sqlite3_stmt* stmt, int index, const DbbColumn& c, const std::u16string& value, bool newRow) {
  const std::u16string sep = LocaleDecimalSeparator();
  if (TrimSpaces(value).empty()) return c.NotNull ? DbBindText(stmt, index, u"") : DbBindNull(stmt, index);
  const std::u16string ft = AsciiLowerCopy(c.FieldType);
  if (ft == u"currency") {
    CurrencyAmount amount;
    if (ParseCurrencyText(value, &amount, u"USD", 2, sep)) return DbBindInt(stmt, index, amount.amount);
    return DbBindInt(stmt, index, LeadingInt(value));
  }
  const bool booleanType = ft == u"boolean" || ft == u"bool" || ft == u"checkbox";
  if (DbbDeclTypeIsInteger(c.DeclType) || (newRow && booleanType)) {
    int64_t flag = 0;
    if (booleanType && ParseBoolText(value, &flag)) return DbBindInt(stmt, index, flag);
    int64_t isInt = 0, i = 0;
    if (ParseNumberText(value, &isInt, &i, nullptr, sep)) return DbBindInt(stmt, index, i);
    return DbBindInt(stmt, index, LeadingInt(value));
  }
  if (DbbDeclTypeIsReal(c.DeclType)) {
    int64_t isInt = 0, i = 0;
    double r = 0;
    if (ParseNumberText(value, &isInt, &i, &r, sep)) return DbBindDouble(stmt, index, isInt ? double(i) : r);
    return DbBindDouble(stmt, index, LeadingDouble(value));
  }
  return DbBindText(stmt, index, value);
}

int DbbBindStoredValue(sqlite3_stmt* stmt, int index, const DbbStoredValue& v) {
  switch (v.type) {
    case SQLITE_INTEGER:
      return DbBindInt(stmt, index, v.intValue);
    case SQLITE_FLOAT:
      return DbBindDouble(stmt, index, v.realValue);
    case SQLITE_BLOB:
      return DbBindBlob(stmt, index, v.blob.data(), int64_t(v.blob.size()));
    case SQLITE_NULL:
      return DbBindNull(stmt, index);
    default:
      return DbBindText(stmt, index, v.text);
  }
}

// The error path: the database's refusal in user words, kind 3, the box when allowed.
static int64_t Refused(DbbTableSource* ts, const std::u16string& dbMessage, const std::vector<int64_t>& columns,
                       std::u16string* errorText, bool boxes) {
  const std::u16string text = DbbTableSource_ConstraintMessage(ts, dbMessage, int64_t(columns.size()), columns);
  ts->LastErrorKind = 3;
  ts->LastErrorText = text;
  if (errorText) *errorText = text;
  if (boxes && G_DbbMessageBox) G_DbbMessageBox(u"DB Builder - Record Error", text, DbbIcon_Error);
  return 0;
}

static int64_t CommitNewRow(DbbTableSource* ts, std::u16string* errorText, bool boxes, bool nested) {
  struct Item {
    int64_t column;
    std::u16string value;
    bool serial;
  };
  // Validation first: nothing is written when a value fails.
  for (const DbbColumn& c : ts->Columns) {
    if (IsRowidAlias(c) || IsComputed(c) || AsciiLowerCopy(c.AutoEnterCreate) == u"serial") continue;
    auto staged = ts->StagedValues.find({-1, c.Index});
    const std::u16string value = staged == ts->StagedValues.end() ? u"" : staged->second;
    if (DbbPendingBlob(ts, c.Index, value)) continue;  // the copied bytes go in as they were stored
    std::u16string message;
    if (!DbbTableSource_ValidateValue(ts, c.Index, value, -1, u"commit", &message)) {
      ts->LastErrorColumn = c.Index;
      ts->LastErrorKind = 3;
      ts->LastErrorText = message;
      if (errorText) *errorText = message;
      return 0;
    }
  }
  std::vector<Item> items;
  for (const DbbColumn& c : ts->Columns) {
    if (IsRowidAlias(c) || IsComputed(c)) continue;
    auto staged = ts->StagedValues.find({-1, c.Index});
    if (staged != ts->StagedValues.end()) {
      items.push_back({c.Index, staged->second, false});
    } else if (AsciiLowerCopy(c.AutoEnterCreate) == u"serial") {
      items.push_back({c.Index, u"", true});
    } else if (!c.HasSqlDefault && c.HasMetaDefault && !c.DefaultValue.empty()) {
      items.push_back({c.Index, c.DefaultValue, false});
    }
  }
  std::u16string sql = u"INSERT INTO " + QuoteSqlIdent(ts->TableName);
  if (items.empty()) {
    sql += u" DEFAULT VALUES;";
  } else {
    std::u16string names, marks;
    for (size_t i = 0; i < items.size(); ++i) {
      names += (i ? u", " : u"") + QuoteSqlIdent(ts->Columns[size_t(items[i].column)].Name);
      marks += i ? u", ?" : u"?";
    }
    sql += u" (" + names + u") VALUES (" + marks + u");";
  }

  sqlite3* db = ts->Db;
  CommitTransaction txn(db, nested);
  // Each step either succeeds or leaves its message here; the transaction is rolled back before
  // anything is reported.
  std::u16string failure;
  auto refuse = [&] {
    txn.Rollback();
    return Refused(ts, failure, {}, errorText, boxes);
  };
  if (!txn.Begin(failure)) return Refused(ts, failure, {}, errorText, boxes);
  for (Item& item : items) {
    if (!item.serial) continue;
    // The counter moves inside the transaction: a rollback gives the number back.
    std::u16string serial;
    bool failed = false;
    {
      DbLock lock(db);
      if (!NextSerial(db, ts->TableName, &serial)) {
        failed = !serial.empty();  // the counter did not move
        if (failed) failure = DbErrorMessage(db);
        serial = u"1";  // or the table has no serial settings
      }
    }
    if (failed) return refuse();
    item.value = serial;
  }
  DbStatement insert(db, sql);
  if (!insert.ok()) {
    failure = insert.error();
    return refuse();
  }
  bool bound = true;
  {
    DbLock lock(db);
    for (size_t i = 0; bound && i < items.size(); ++i) {
      const std::string* blob = DbbPendingBlob(ts, items[i].column, items[i].value);
      bound = (blob ? DbBindBlob(insert.get(), int(i + 1), blob->data(), int64_t(blob->size()))
                    : DbbBindCellValue(insert.get(), int(i + 1), ts->Columns[size_t(items[i].column)], items[i].value,
                                       true)) == SQLITE_OK;
    }
    if (!bound) failure = DbErrorMessage(db);
  }
  if (!bound) return refuse();
  if (insert.Step() != SQLITE_DONE) {
    failure = insert.error();
    return refuse();
  }
  // Read before the globals' rows go in, which move the connection's last rowid.
  const int64_t newRowId = DbLastInsertRowId(db);
  if (!txn.Commit(failure)) return Refused(ts, failure, {}, errorText, boxes);
  ts->LastNewRowId = newRowId;
  ts->LastErrorKind = 0;
  ts->LastErrorText.clear();
  if (nested) return 1;
  DbbDropRowEntries(ts, -1);
  DbbEndPendingRow(ts);
  DbbForgetEditRow(ts, -1);
  ts->DbbTableSource_Reload();
  return 1;
}

static int64_t CommitExistingRow(DbbTableSource* ts, int64_t row, int64_t rowid, std::u16string* errorText,
                                 int64_t show, int64_t force, int64_t window, int64_t nested) {
  const bool boxes = BoxesAllowed(ts, show, window);
  // The row's staged cells, and the modify values computed now: those are written but not
  // staged, so a commit that fails leaves the staged state exactly as it was.
  std::vector<Cell> cells;
  for (const DbbColumn& c : ts->Columns) {
    Cell cell{c.Index, u"", {}};
    auto staged = ts->StagedValues.find({rowid, c.Index});
    const bool modified = !IsComputed(c) && ModifyValue(c, cell.value);
    if (!modified) {
      if (staged == ts->StagedValues.end()) continue;
      cell.value = staged->second;
    }
    auto prior = ts->OriginalValues.find({rowid, c.Index});
    if (prior != ts->OriginalValues.end()) {
      cell.prior = prior->second;
    } else {
      DbbTableSource_ReadStoredValue(ts, rowid, c.Index, &cell.prior);
    }
    cells.push_back(std::move(cell));
  }
  if (cells.empty()) return 1;  // nothing to write
  for (const Cell& cell : cells) {
    std::u16string message;
    if (!DbbTableSource_ValidateValue(ts, cell.column, cell.value, rowid, u"commit", &message)) {
      ts->LastErrorColumn = cell.column;
      if (errorText) *errorText = message;
      return 0;
    }
  }
  std::vector<int64_t> columns;
  std::u16string set, where = u" WHERE rowid = ?";
  for (const Cell& cell : cells) {
    columns.push_back(cell.column);
    const std::u16string name = QuoteSqlIdent(ts->Columns[size_t(cell.column)].Name);
    set += (set.empty() ? u"" : u", ") + name + u" = ?";
    if (!force) where += u" AND " + name + (cell.prior.type == SQLITE_NULL ? u" IS NULL" : u" = ?");
  }
  sqlite3* db = ts->Db;
  DbStatement update(db, u"UPDATE " + QuoteSqlIdent(ts->TableName) + u" SET " + set + where + u";");
  if (!update.ok()) return Refused(ts, update.error(), columns, errorText, boxes);
  std::u16string failure;
  bool bound = true;
  {
    DbLock lock(db);
    int index = 1;
    for (const Cell& cell : cells)
      bound = bound &&
              DbbBindCellValue(update.get(), index++, ts->Columns[size_t(cell.column)], cell.value, false) == SQLITE_OK;
    bound = bound && DbBindInt(update.get(), index++, rowid) == SQLITE_OK;
    // The prior values as they were stored: a real compares as that real, a blob as its bytes.
    for (const Cell& cell : cells)
      if (!force && cell.prior.type != SQLITE_NULL)
        bound = bound && DbbBindStoredValue(update.get(), index++, cell.prior) == SQLITE_OK;
    if (!bound) failure = DbErrorMessage(db);
  }
  if (!bound) return Refused(ts, failure, columns, errorText, boxes);
  CommitTransaction txn(db, nested != 0);
  if (!txn.Begin(failure)) return Refused(ts, failure, columns, errorText, boxes);
  int64_t changes = 0;
  bool stepped = false;
  {
    DbLock lock(db);
    stepped = update.Step() == SQLITE_DONE;
    if (stepped) changes = DbChanges(db);
  }
  if (!stepped) {
    failure = update.error();
    txn.Rollback();
    return Refused(ts, failure, columns, errorText, boxes);
  }
  update.Reset();
  if (changes > 0) {
    if (!txn.Commit(failure)) return Refused(ts, failure, columns, errorText, boxes);
    ts->LastErrorKind = 0;
    ts->LastErrorText.clear();
    if (nested) return 1;
    DbbDropRowEntries(ts, rowid);
    DbbForgetEditRow(ts, rowid);
    // The cached page shows the staged values already; the modify values join them.
    for (auto& [position, cached] : ts->RowCache)
      if (cached.RowId == rowid)
        for (const Cell& cell : cells) {
          cached.Values[size_t(cell.column)] = cell.value;
          cached.Display[size_t(cell.column)] = DbbTableSource_DisplayText(ts, cell.column, cell.value);
        }
    ++ts->ViewVersion;
    return 1;
  }

  // The optimistic check matched no row: changed or deleted since the first edit.
  txn.Rollback();
  bool exists = false;
  {
    DbStatement probe(db, u"SELECT 1 FROM " + QuoteSqlIdent(ts->TableName) + u" WHERE rowid = ?;");
    DbBindInt(probe.get(), 1, rowid);
    exists = probe.Row();
  }
  const std::u16string id = FormatIntU16(rowid);
  if (exists) {
    ts->LastErrorKind = 1;
    ts->LastErrorText = u"Record was modified in another window.";
  } else {
    ts->LastErrorKind = 2;
    ts->LastErrorText = u"Record was deleted in another window.";
  }
  if (errorText) *errorText = ts->LastErrorText;
  if (!boxes) return 0;
  const int answer =
      exists ? Ask(u"DB Builder - Record Conflict",
                   u"Record " + id +
                       u" was modified in another window.\n\nClick Yes to overwrite with your changes, No to reload "
                       u"from disk, or Cancel to keep your edits uncommitted.",
                   DbbIcon_Warning)
             : Ask(u"DB Builder - Record Deleted",
                   u"Record " + id +
                       u" was deleted in another window.\n\nClick Yes to save your changes as a new record, No to "
                       u"discard your edits, or Cancel to keep your edits uncommitted.",
                   DbbIcon_Error);
  if (answer == DbbAnswer_Yes) {
    if (exists) return ts->DbbTableSource_Commit(row, errorText, 0, 1, window, nested);
    return ts->DbbTableSource_SaveAsNew(rowid, nullptr, errorText);
  }
  if (answer == DbbAnswer_No) {
    ts->DbbTableSource_DiscardRow(row);
    ts->DbbTableSource_Reload();
  }
  return 0;
}

int64_t DbbTableSource::DbbTableSource_Commit(int64_t row, std::u16string* errorText, int64_t showMessages,
                                              int64_t force, int64_t window, int64_t nested) {
  if (StagedValues.empty() && !NewRowPending) return 1;
  const int64_t rowid = DbbResolveRowId(this, row, true);
  if (rowid == 0) return 1;
  if (rowid == -1) {
    if (!NewRowPending) return 1;
    return CommitNewRow(this, errorText, BoxesAllowed(this, showMessages, window), nested != 0);
  }
  return CommitExistingRow(this, row, rowid, errorText, showMessages, force, window, nested);
}

int64_t DbbTableSource::DbbTableSource_SaveAsNew(int64_t rowid, int64_t* newRowId, std::u16string* errorText) {
  if (rowid < 1) return 0;
  const std::vector<int64_t> columns = DbbStagedColumns(this, rowid);
  auto fail = [errorText](const std::u16string& message) {
    if (errorText) *errorText = message;
    return int64_t(0);
  };
  if (columns.empty()) return fail(u"No staged edits to save as new record.");
  std::u16string names, marks;
  for (size_t i = 0; i < columns.size(); ++i) {
    names += (i ? u", " : u"") + QuoteSqlIdent(Columns[size_t(columns[i])].Name);
    marks += i ? u", ?" : u"?";
  }
  DbStatement insert(Db, u"INSERT INTO " + QuoteSqlIdent(TableName) + u" (" + names + u") VALUES (" + marks + u");");
  if (!insert.ok()) return fail(insert.error());
  std::u16string failure;
  {
    DbLock lock(Db);
    for (size_t i = 0; failure.empty() && i < columns.size(); ++i)
      if (DbbBindCellValue(insert.get(), int(i + 1), Columns[size_t(columns[i])], StagedValues[{rowid, columns[i]}],
                           false) != SQLITE_OK)
        failure = DbErrorMessage(Db);
  }
  if (!failure.empty()) return fail(failure);
  // Inside a transaction someone else opened (a nested commit's conflict), a savepoint.
  const bool ownTransaction = sqlite3_get_autocommit(Db) != 0;
  {
    DbLock lock(Db);
    if (DbExec(Db, ownTransaction ? u"BEGIN IMMEDIATE;" : u"SAVEPOINT dbb_save_as_new;") != SQLITE_OK)
      failure = DbErrorMessage(Db);
  }
  if (!failure.empty()) return fail(failure);
  auto undo = [&] {
    if (ownTransaction) {
      DbRollback(Db);
    } else {
      DbExec(Db, u"ROLLBACK TO dbb_save_as_new;");
      DbExec(Db, u"RELEASE dbb_save_as_new;");
    }
  };
  int64_t inserted = 0;
  {
    DbLock lock(Db);
    if (insert.Step() == SQLITE_DONE) {
      inserted = DbLastInsertRowId(Db);
    } else {
      failure = insert.error();
    }
  }
  if (!failure.empty()) {
    undo();
    return fail(failure);
  }
  {
    DbLock lock(Db);
    if ((ownTransaction ? DbCommit(Db) : DbExec(Db, u"RELEASE dbb_save_as_new;")) != SQLITE_OK)
      failure = DbErrorMessage(Db);
  }
  if (!failure.empty()) {
    undo();
    return fail(failure);
  }
  DbbDropRowEntries(this, rowid);
  DbbForgetEditRow(this, rowid);
  LastErrorKind = 0;
  DbbTableSource_Reload();
  if (newRowId) *newRowId = inserted;
  return 1;
}

}  // namespace Dbb
