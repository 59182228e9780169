/*
 * Checks that the SQL function dbb_contains(needle, columns...) gives the same answer as a chain
 * of LIKE '%needle%' tests joined by OR, NULL answers and errors included. Db supplies an
 * in-memory connection with the function registered, and its Disagreements method runs both forms
 * over table v and counts the rows where they differ, so most checks expect 0. LikePattern turns a
 * plain needle into the pattern LIKE needs. The values and needles are crossed with each other, so
 * a new entry in either list is tested against the whole other list.
 */
#include "dbbuilder/data/sql/contains_function.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/text/text_utf.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbb_test_files.h"

using namespace Dbb;

namespace {

// '%needle%' with the needle's %, _ and \ escaped, as the quick find wrote it for LIKE.
std::string LikePattern(const std::string& needle) {
  // The needle 5% becomes %5\%%: the outer signs are wildcards, and the escaped one stands for
  // itself under ESCAPE '\'.
  std::string p = "%";
  for (char c : needle) {
    if (c == '%' || c == '_' || c == '\\') p += '\\';
    p += c;
  }
  return p + "%";
}

// Table v is not created here; each test that calls Disagreements must first make a v with the
// columns it names.
struct Db {
  sqlite3* db = nullptr;
  Db() {
    sqlite3_open(":memory:", &db);
    EXPECT_EQ(RegisterContainsFunction(db), SQLITE_OK);
  }
  // sqlite3_close refuses to close a connection that still has open statements, so the tests
  // finalize theirs before the Db goes out of scope.
  ~Db() { sqlite3_close(db); }
  void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
  // The rows where dbb_contains(needle, columns) differs from `col LIKE pattern OR ...`, NULL
  // answers included.
  int64_t Disagreements(const std::string& needle, const char* columns, const char* likes) {
    // IS NOT compares NULL like an ordinary value. With <> a row where one side is NULL and the
    // other 0 would yield NULL and drop out of the count unnoticed. The LIKE side uses ?1 for the
    // pattern, and the function takes the raw needle as ?2.
    const std::string sql = std::string("SELECT count(*) FROM v WHERE (") + likes + ") IS NOT dbb_contains(?2, " +
                            columns + ");";
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    const std::string pattern = LikePattern(needle);
    sqlite3_bind_text(s, 1, pattern.data(), int(pattern.size()), SQLITE_TRANSIENT);
    // Binding with an explicit length passes on a needle with a NUL inside it whole; with -1
    // SQLite would stop at the NUL.
    sqlite3_bind_text(s, 2, needle.data(), int(needle.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(s), SQLITE_ROW) << sqlite3_errmsg(db);
    const int64_t n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return n;
  }
};

// Texts in every case, malformed UTF-8, NULs inside, integers, reals of every kind and NULL.
const char* const kValues =
    "INSERT INTO v(a) VALUES ('name 4711'), ('NAME ABC'), ('abc'), ('aBc'), (''), ('x%y'), ('x_y'), ('a\\b'),"
    " ('5%_x\\'), ('xy'), ('5x'), ('É'), ('é'), ('café'), ('CAFÉ'), ('naïve'), ('日本語テキスト'), ('😀 smile'),"
    " (CAST(x'61006263' AS TEXT)), (x'61006263'), (CAST(x'C3A9A9' AS TEXT)), (CAST(x'C3' AS TEXT)),"
    " (CAST(x'80' AS TEXT)), (CAST(x'E0C3A9' AS TEXT)), (CAST(x'C181' AS TEXT)), (CAST(x'EFBFBE' AS TEXT)),"
    " (CAST(x'EFBFBD' AS TEXT)), (CAST(x'EDA080' AS TEXT)), (CAST(x'63C3A9FF' AS TEXT)), (x'C3A9'),"
    " (4711), (-4711), (0), (9223372036854775807), (-9223372036854775808), (47110),"
    " (4711.0), (1177.75), (-0.0625), (0.0), (-0.0), (1e15), (1e16), (999999999999999.0), (1e-5), (0.0001),"
    " (0.00012207031250), (0.1), (1.0/3), (123456789012345.5), (2.5e-300), (9e999), (-9e999), (1.5e+20),"
    " (4.711e-7), (NULL);";

// The needles aim at the edges of the values: letters in both cases, accented letters, for which
// SQLite's own LIKE ignores case only in ASCII, wildcards meant literally, and pieces of printed
// numbers such as ".0" in 4711.0, "e+" in large reals and "inf" for infinity.
const char* const kNeedles[] = {"",     "a",   "A",     "ab",    "ABC",   "B",      "é",     "É",   "caf",
                                "afé",  "CAF", "%",     "_",     "\\",    "x%y",    "5%_x\\", "4711", "47",
                                ".0",   "0.0", "-",     "e",     "e+",    "E-",     "inf",   "INF", "-Inf",
                                "1.0e", "711.", ".75",  "0625",  "本語",  "😀",     "\xEF\xBF\xBD", "\xEF\xBF\xBE",
                                "c",    "bc",  "a b",   "5",     "00001", "12207"};

}  // namespace

// Crosses every needle with every value, first against column a alone and then against a and b
// together, where NULL must combine as SQL's OR does: NULL with a match is true, NULL with a miss
// is NULL.
TEST(ContainsFunction, AnswersWhatLikeAnswersForEveryKindOfValue) {
  Db d;
  d.Exec("CREATE TABLE v(a, b);");
  d.Exec(kValues);
  // Pairs: every value beside a NULL, a match and a miss, for the OR of two columns.
  d.Exec("INSERT INTO v(a, b) SELECT a, NULL FROM v WHERE b IS NULL;");
  // Both this insert and the next read the rows whose b is NULL, so they do not pick up each
  // other's output. N values were doubled to 2N above, and these two add 2N each, giving 6N rows.
  d.Exec("INSERT INTO v(a, b) SELECT a, 'abc 4711' FROM v WHERE b IS NULL;");
  d.Exec("INSERT INTO v(a, b) SELECT a, 17.25 FROM v WHERE b IS NULL;");
  std::vector<std::string> needles(std::begin(kNeedles), std::end(kNeedles));
  needles.push_back(std::string("c\0", 2));  // the pattern ends at the NUL: "%c"
  // Here too the pattern stops at the NUL, so the needle asks for texts ending in "a" and the "zz"
  // plays no part.
  needles.push_back(std::string("a\0zz", 4));
  // A blob needle, as LIKE takes the blob pattern '%a%'.
  sqlite3_stmt* s = nullptr;
  // x'256125' holds the bytes of %a%, and x'61' is the bare letter that the function gets instead.
  ASSERT_EQ(sqlite3_prepare_v2(d.db, "SELECT count(*) FROM v WHERE (a LIKE x'256125') IS NOT dbb_contains(x'61', a);",
                               -1, &s, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(s, 0), 0);
  sqlite3_finalize(s);
  for (const std::string& n : needles) {
    EXPECT_EQ(d.Disagreements(n, "a", "a LIKE ?1 ESCAPE '\\'"), 0) << "needle " << n;
    EXPECT_EQ(d.Disagreements(n, "a, b", "a LIKE ?1 ESCAPE '\\' OR b LIKE ?1 ESCAPE '\\'"), 0) << "needle " << n;
  }
}

// Real numbers have to be searched in the text form SQLite gives them, so this test runs a large
// number of them through the function.
TEST(ContainsFunction, ReadsRealsAsTheLibraryWritesThem) {
  Db d;
  d.Exec("CREATE TABLE v(a REAL);");
  // Nine series of 20000 numbers make 180000 rows. They mix exact binary fractions such as x *
  // 0.25, endless ones such as x / 7.0, and very small and very large values that are printed with
  // an exponent.
  d.Exec(
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000)"
      " INSERT INTO v SELECT x * 0.25 FROM c UNION ALL SELECT -x * 0.125 FROM c UNION ALL SELECT x * 0.1 FROM c"
      " UNION ALL SELECT x / 7.0 FROM c UNION ALL SELECT x * 1048576.0 + 0.5 FROM c"
      " UNION ALL SELECT x / 1024.0 / 1024.0 FROM c UNION ALL SELECT x * x * x * 12345.0 FROM c"
      " UNION ALL SELECT 1.0 / (x * 4096.0) FROM c UNION ALL SELECT x * 281474976710656.0 FROM c;");
  // Each real holds its own text, whole.
  sqlite3_stmt* s = nullptr;
  // CAST gives the library's own text for the number. Using it as the needle means that a single
  // differing digit in the function's reading makes the row count as a miss.
  ASSERT_EQ(sqlite3_prepare_v2(d.db, "SELECT count(*) FROM v WHERE NOT dbb_contains(CAST(a AS TEXT), a);", -1, &s,
                               nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(s, 0), 0);
  sqlite3_finalize(s);
  for (const char* n : {"4711", "5", ".75", "0.1", "e+", "e-", "25", "00", "1.0", ".0", "-0.", "99", "0625", "71"})
    EXPECT_EQ(d.Disagreements(n, "a", "a LIKE ?1 ESCAPE '\\'"), 0) << "needle " << n;
}

// Ties the function to LIKE's limit on pattern length, with the same error text, and then checks
// that connections from DbOpen and DbOpenImmutable already know the function.
TEST(ContainsFunction, FailsAsLikeDoesOverItsPatternLimitAndRegistersOnOpen) {
  Db d;
  // The limit belongs to this one connection, so the ones opened further down are not affected.
  sqlite3_limit(d.db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 10);
  sqlite3_stmt* s = nullptr;
  // "12345678" makes the 10-byte pattern "%12345678%"; one '%' more needs an escape, 12 bytes.
  for (const auto& [needle, fails] : {std::pair{"12345678", false}, std::pair{"1234567%", true}}) {
    const std::string sql = std::string("SELECT dbb_contains('") + needle + "', 'x'), 'x' LIKE '" +
                            LikePattern(needle) + "' ESCAPE '\\';";
    // Both needles have 8 characters, but the escaped pattern %1234567\%% takes 11 bytes, one over
    // the limit, although the function itself is given only the bare needle.
    ASSERT_EQ(sqlite3_prepare_v2(d.db, sql.c_str(), -1, &s, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(s), fails ? SQLITE_ERROR : SQLITE_ROW) << needle;
    if (fails) {
      EXPECT_STREQ(sqlite3_errmsg(d.db), "LIKE or GLOB pattern too complex");
    }
    sqlite3_finalize(s);
    // LIKE is also run by itself, to show that the library draws the line at the same needle.
    const std::string likeOnly = std::string("SELECT 'x' LIKE '") + LikePattern(needle) + "' ESCAPE '\\';";
    ASSERT_EQ(sqlite3_prepare_v2(d.db, likeOnly.c_str(), -1, &s, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(s), fails ? SQLITE_ERROR : SQLITE_ROW) << needle;
    sqlite3_finalize(s);
  }
  // Every connection DB Builder opens has it, read-only and immutable ones too.
  const std::u16string path = Utf8ToUtf16(DbbTest::NewFolder() + "/c.sqlite");
  sqlite3* db = nullptr;
  // The writable open comes first because it creates the file in the new folder, which the
  // read-only and immutable opens below then need.
  ASSERT_EQ(DbOpen(path, false, &db), SQLITE_OK);
  // The match in 'abc' ignores case and outweighs the NULL, so the answer is 1 and not NULL.
  EXPECT_EQ(DbQueryInt(db, u"SELECT dbb_contains('B', 'abc', NULL);", -1), 1);
  DbClose(db);
  for (int immutable = 0; immutable < 2; ++immutable) {
    ASSERT_EQ(immutable ? DbOpenImmutable(path, &db) : DbOpen(path, true, &db), SQLITE_OK);
    // The percent sign is an ordinary character here and does not occur in 'a_b', so the function
    // answers 0, which is not NULL.
    EXPECT_EQ(DbQueryInt(db, u"SELECT dbb_contains('%', 'a_b') IS NULL;", -1), 0);
    DbClose(db);
  }
}
