/*
 * Checks the thin Db* layer over SQLite's C interface: its answers for null handles, bindings and
 * column reads, transactions, blobs, and how a path is opened. The tests use real files in new
 * folders, since some of the behaviour needs two connections to one file or a particular file
 * name. Result codes are SQLite's own, so 0 means success. DbCommitCount takes no connection, so
 * tests compare it with an earlier reading and not with a fixed number.
 */
#include "dbbuilder/data/sql/db_access.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "core/document/io/file_backup.h"
#include "dbb_test_files.h"

using namespace Dbb;
using namespace DbbTest;

// The expected numbers are SQLite's: 21 is SQLITE_MISUSE and 5 is SQLITE_NULL. Closing or
// finalizing nothing counts as success, as it does in the library.
TEST(DbAccess, NullHandlesNeverReachTheLibrary) {
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(DbErrorMessage(nullptr), u"Invalid database handle");
  EXPECT_EQ(DbClose(nullptr), 0);
  EXPECT_EQ(DbExec(nullptr, u"SELECT 1;"), 21);
  EXPECT_EQ(DbPrepare(nullptr, u"SELECT 1;", &stmt), 21);
  EXPECT_EQ(DbStep(nullptr), 21);
  EXPECT_EQ(DbFinalize(nullptr), 0);
  EXPECT_EQ(DbReset(nullptr), 21);
  EXPECT_EQ(DbBindText(nullptr, 1, u"x"), 21);
  EXPECT_EQ(DbColumnType(nullptr, 0), 5);
  EXPECT_EQ(DbColumnText(nullptr, 0), u"");
  EXPECT_EQ(DbColumnCount(nullptr), 0);
  EXPECT_EQ(DbErrorCode(nullptr), 21);
  EXPECT_EQ(DbDataVersion(nullptr), 0);
  EXPECT_EQ(DbFileName(nullptr, u"main"), u"");
  EXPECT_FALSE(DbIsReadOnly(nullptr, u"main"));
  EXPECT_EQ(DbWalCheckpoint(nullptr, 3), 21);
  const uint64_t before = DbCommitCount();
  EXPECT_EQ(DbCommit(nullptr), 21);
  // A commit that fails must not move the counter.
  EXPECT_EQ(DbCommitCount(), before);
  sqlite3_blob* blob = nullptr;
  EXPECT_EQ(DbBlobOpen(nullptr, u"t", u"c", 1, false, &blob), 21);
  EXPECT_EQ(DbBlobRead(nullptr, &blob, 1, 0), 21);
}

// Runs one connection through a statement that is reused after a reset, the reading of what it
// stored, and a commit followed by a rollback. The row count at the end relies on all the steps
// before it.
TEST(DbAccess, BindingsTextsAndTransactions) {
  const std::string path = NewFolder() + "/a.sqlite";
  sqlite3* db = nullptr;
  ASSERT_EQ(DbOpen(U16(path), false, &db), 0);
  EXPECT_NE(sqlite3_db_mutex(db), nullptr);  // serialized: the count thread shares the connection
  ASSERT_EQ(DbExec(db, u"CREATE TABLE t (a, b);"), 0);

  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(DbPrepare(db, u"INSERT INTO t VALUES (?, ?);", &insert), 0);
  EXPECT_EQ(DbBindText(insert, 1, u""), 0);            // an empty text, not NULL
  EXPECT_EQ(DbBindText(insert, 2, u"gr\u00fc\u00df \U0001F600"), 0);
  EXPECT_EQ(DbStep(insert), kDbDone);
  EXPECT_EQ(DbLastInsertRowId(db), 1);
  EXPECT_EQ(DbChanges(db), 1);
  EXPECT_EQ(DbReset(insert), 0);
  EXPECT_EQ(DbBindInt(insert, 1, 7), 0);               // b not bound again: the reset cleared it
  EXPECT_EQ(DbStep(insert), kDbDone);
  DbFinalize(insert);

  sqlite3_stmt* select = nullptr;
  ASSERT_EQ(DbPrepare(db, u"SELECT a, b FROM t ORDER BY rowid;", &select), 0);
  EXPECT_EQ(DbColumnCount(select), 2);
  EXPECT_EQ(DbColumnName(select, 1), u"b");
  ASSERT_EQ(DbStep(select), kDbRow);
  EXPECT_EQ(DbColumnType(select, 0), SQLITE_TEXT);
  EXPECT_EQ(DbColumnText(select, 0), u"");
  EXPECT_EQ(DbColumnText(select, 1), u"gr\u00fc\u00df \U0001F600");
  ASSERT_EQ(DbStep(select), kDbRow);
  EXPECT_EQ(DbColumnInt(select, 0), 7);
  // The text of a NULL is also empty, just like the empty text stored in the first row, so the two
  // can be told apart only by the column type.
  EXPECT_EQ(DbColumnType(select, 1), kDbTypeNull);
  EXPECT_EQ(DbColumnText(select, 1), u"");
  EXPECT_EQ(DbStep(select), kDbDone);
  DbFinalize(select);

  const uint64_t before = DbCommitCount();
  EXPECT_NE(DbCommit(db), 0);  // no transaction open
  EXPECT_EQ(DbCommitCount(), before);
  EXPECT_EQ(DbBeginImmediate(db), 0);
  EXPECT_EQ(DbExec(db, u"INSERT INTO t VALUES (1, 2);"), 0);
  EXPECT_EQ(DbCommit(db), 0);
  EXPECT_EQ(DbCommitCount(), before + 1);
  EXPECT_EQ(DbBeginImmediate(db), 0);
  EXPECT_EQ(DbExec(db, u"DELETE FROM t;"), 0);
  EXPECT_EQ(DbRollback(db), 0);
  // Two rows came from the prepared statement and one from the committed transaction; the delete
  // was rolled back, which leaves 3.
  EXPECT_EQ(QueryInt(db, "SELECT count(*) FROM t;"), 3);

  EXPECT_EQ(DbDataVersion(db), QueryInt(db, "PRAGMA data_version;"));
  // Only the last 9 characters are compared, the length of "/a.sqlite", so the folder part may be
  // spelled differently from the path passed in.
  EXPECT_EQ(U8(DbFileName(db, u"main")).substr(U8(DbFileName(db, u"main")).size() - 9), "/a.sqlite");
  EXPECT_EQ(QuoteSqlIdent(u"we\"ird"), u"\"we\"\"ird\"");
  DbClose(db);
}

// SQLite's data version changes for commits made by other connections, not for the connection's
// own, so the test needs two of them. Values are comparable only on the same connection, hence
// both readings come from a.
TEST(DbAccess, DataVersionMovesWhenAnotherConnectionWrites) {
  const std::string path = NewFolder() + "/v.sqlite";
  sqlite3 *a = nullptr, *b = nullptr;
  ASSERT_EQ(DbOpen(U16(path), false, &a), 0);
  ASSERT_EQ(DbExec(a, u"CREATE TABLE t (x);"), 0);
  ASSERT_EQ(DbOpen(U16(path), false, &b), 0);
  const int64_t seen = DbDataVersion(a);
  EXPECT_EQ(DbExec(b, u"INSERT INTO t VALUES (1);"), 0);
  EXPECT_NE(DbDataVersion(a), seen);
  DbClose(b);
  DbClose(a);
}

TEST(DbAccess, BlobsAndFailedOpens) {
  const std::string path = NewFolder() + "/b.sqlite";
  sqlite3* db = nullptr;
  ASSERT_EQ(DbOpen(U16(path), false, &db), 0);
  ASSERT_EQ(DbExec(db, u"CREATE TABLE f (data BLOB);"), 0);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(DbPrepare(db, u"INSERT INTO f VALUES (?);", &insert), 0);
  // The NUL in second place would cut the data short if it were handled as a C string, so lengths
  // are given explicitly throughout.
  const char bytes[] = {'a', '\0', 'b', 'c'};
  EXPECT_EQ(DbBindBlob(insert, 1, bytes, 4), 0);
  EXPECT_EQ(DbStep(insert), kDbDone);
  DbFinalize(insert);
  sqlite3_blob* blob = nullptr;
  ASSERT_EQ(DbBlobOpen(db, u"f", u"data", 1, false, &blob), 0);
  EXPECT_EQ(DbBlobBytes(blob), 4);
  char back[4] = {};
  // The last two arguments are the byte count and the offset: 3 bytes from offset 1 skip the 'a'
  // and return the NUL, b and c.
  EXPECT_EQ(DbBlobRead(blob, back, 3, 1), 0);
  EXPECT_EQ(std::string(back, 3), std::string("\0bc", 3));
  EXPECT_EQ(DbBlobClose(blob), 0);
  DbClose(db);

  // A path that cannot be opened still hands back the library's connection with the code.
  sqlite3* failed = nullptr;
  EXPECT_NE(DbOpen(U16(NewFolder() + "/missing/dir/x.sqlite"), true, &failed), 0);
  EXPECT_NE(failed, nullptr);
  EXPECT_FALSE(DbErrorMessage(failed).empty());
  // A connection handed back by a failed open still has to be closed by the caller.
  DbClose(failed);
}

// A relative name that begins with "file:" names that very file, never another one through a URI.
TEST(DbAccess, APathIsNeverReadAsAUri) {
  const std::string folder = NewFolder();
  // The name must be relative to begin with "file:", so the test changes the working directory.
  // That is shared by the whole process and is put back at the end.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  Exec("other.db", "CREATE TABLE other (x);");
  // The leading "./" makes sure that this creates a file literally named file:other.db. Each file
  // has a table of a different name, which reveals which one was opened.
  Exec("./file:other.db", "CREATE TABLE planted (x);");
  for (bool readOnly : {true, false}) {
    sqlite3* db = nullptr;
    ASSERT_EQ(DbOpen(u"file:other.db", readOnly, &db), 0);
    // Read as a URI, the name would lead to other.db and the answer would be "other".
    EXPECT_EQ(QueryText(db, "SELECT group_concat(name) FROM sqlite_schema;"), "planted");
    DbClose(db);
  }
  // An absolute path begins with a slash, so "file:" further inside needs no change.
  EXPECT_EQ(Document_Core::SqliteFileName("/abs/file:x.db"), "/abs/file:x.db");
  ASSERT_EQ(chdir(cwd), 0);
}
