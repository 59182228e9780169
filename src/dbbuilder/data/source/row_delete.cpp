// One stored row deleted; see row_delete.h.
#include "dbbuilder/data/source/row_delete.h"

#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

std::u16string DbbDeleteStoredRow(sqlite3* db, const std::u16string& table, int64_t rowid) {
  if (!db) return u"Invalid database handle";
  DbLock lock(db);  // each step's error text is the step's, not a worker's statement's
  if (DbBeginImmediate(db) != kDbOk) return DbErrorMessage(db);
  std::u16string failure;
  {
    DbStatement del(db, u"DELETE FROM " + QuoteSqlIdent(table) + u" WHERE rowid = ?;");
    if (!del.ok() || DbBindInt(del.get(), 1, rowid) != kDbOk || !del.Run())
      failure = del.error().empty() ? DbErrorMessage(db) : del.error();
  }
  if (failure.empty() && DbCommit(db) != kDbOk) failure = DbErrorMessage(db);
  if (!failure.empty()) DbRollback(db);
  return failure;
}

}  // namespace Dbb
