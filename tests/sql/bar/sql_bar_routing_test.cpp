// Which road the SQL bar sends a query down: the engine for real SQL, the in-place filter for
// the rest; quoted text and longer names never count.
#include <gtest/gtest.h>

#include <string>

#include "core/text/text_utf.h"
#include "sql/bar/sql_bar_routing.h"

namespace {

struct RouteCase {
  const char* query;
  int engine;
};

TEST(SqlBarRouting, SendsRealSqlToTheEngineAndTheRestInPlace) {
  const RouteCase cases[] = {
      {"SELECT * FROM current WHERE LOWER(city) = 'boston'", 1},
      {"SELECT * FROM current WHERE LOWER ( city ) = 'boston'", 1},
      {"SELECT * FROM current WHERE\tcast(x AS INT) > 1", 1},
      {"SELECT * FROM current WHERE CASE WHEN score > 50 THEN 1 ELSE 0 END = 1", 1},
      {"SELECT dept, sum(amount) group by dept", 1},
      {"SELECT dept GROUP  BY dept", 0},
      {"SELECT DISTINCT city", 1},
      {"SELECT * FROM tab1 JOIN tab2 ON a = b", 1},
      {"SELECT a FROM x UNION SELECT a FROM y", 1},
      {"SELECT * HAVING x", 1},
      // The in-place filter refuses these words; the engine answers them.
      {"a = 1 OR b = 2", 1},
      {"SELECT * WHERE NOT a = 1", 1},
      {"SELECT * WHERE a BETWEEN 1 AND 5", 1},
      {"SELECT * LIMIT 5 OFFSET 10", 1},
      {"SELECT * WHERE EXISTS (SELECT 1)", 1},
      // ... but a closing IS NOT NULL is the filter's own.
      {"SELECT * WHERE a IS NOT NULL", 0},
      {"SELECT * WHERE a IS  NOT NULL AND b = 1", 0},
      {"SELECT * WHERE a IS NOT b", 1},
      {"city = 'Case Western'", 0},
      {"comment = 'LOWER(x)'", 0},
      {"code = 'JOIN'", 0},
      {"note = 'COUNT(1)'", 0},
      {"x = 'a OR b'", 0},
      {"SELECT \"count\"(x)", 0},
      {"lower_bound > 10", 0},
      {"upper_limit < 100", 0},
      {"case_id = 42", 0},
      {"flower = 'rose'", 0},
      {"rejoin = 1", 0},
      {"notes = 1 AND ordinal = 2", 0},
      {"x IN (1, 2)", 0},
      {"SELECT name, age FROM current WHERE age > 25 ORDER BY name LIMIT 10", 0},
      {"SELECT * FROM other_table WHERE x = 1", 0},
      {"", 0},
      {"    ", 0},
  };
  for (const RouteCase& c : cases)
    EXPECT_EQ(SqlNeedsAnalyticalEngine(Utf8ToUtf16(c.query)), c.engine) << c.query;
}

}  // namespace
