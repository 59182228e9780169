// The statement language: what each query means, and the refusals with the stretch they mark.
#include <gtest/gtest.h>

#include "core/text/text_utf.h"
#include "sql/filter/inplace_sql_query.h"
#include "tabular/grid/csv_numeric_text.h"

namespace {

// Tests below expect columns by their position in this list: Name is 0, age 1, city 2,
// credit_limit 3, somewhere 4 and score 5. Moving or inserting a name shifts those expected
// numbers, and a new name close to a misspelt one in the tests can change which suggestion is
// made.
const std::vector<std::u16string> kHeader = {u"Name", u"age", u"city", u"credit_limit", u"somewhere", u"score"};

// Strings are compared and printed as UTF-8 so that a failed expectation shows readable text.
std::string U8(const std::u16string& t) { return Utf16ToUtf8(t); }

// One query that must be refused, with the whole message and the stretch of the query it blames.
// The message is compared exactly, so a change of wording in the parser must be repeated here.
struct Refusal {
  std::u16string query;
  std::u16string message;
  // Positions count from 1 in the query as typed: in "SELECT Nmae" the keyword and the space take
  // 1 to 7, so the bad name is at 8 with length 4.
  int64_t position, length;
};

TEST(InPlaceSqlParse, RefusalsNameTheFaultAndMarkIt) {
  const Refusal cases[] = {
      {u"SELECT invalid_col FROM active_table", u"Column 'invalid_col' not found.", 8, 11},
      {u"SELECT Nmae", u"Column 'Nmae' not found. Did you mean 'Name'?", 8, 4},
      {u"SELECT Nam", u"Column 'Nam' not found. Did you mean 'Name'?", 8, 3},
      {u"SELECT Nxyz", u"Column 'Nxyz' not found.", 8, 4},  // distance 3: no suggestion
      {u"SELECT * FROM active_table WHERE", u"Syntax error: incomplete WHERE clause.", 28, 5},
      {u"select * from t where", u"Syntax error: incomplete WHERE clause.", 1, 5},
      {u"SELECT * FROM current WHERE LOWER(city) = 'boston'",
       u"SQL functions in WHERE clause ('LOWER(city)') are not supported by the in-place filter -- this should "
       u"have been routed to the analytical engine. Please report this as a bug.",
       29, 11},
      {u"SELECT upper(Name)",
       u"SQL functions in SELECT clause ('upper(Name)') are not supported by the in-place filter -- this should "
       u"have been routed to the analytical engine. Please report this as a bug.",
       8, 11},
      {u"SELECT * FROM active_table WHERE age > notanumber",
       u"Invalid numeric literal 'notanumber' for comparison operator >", 40, 10},
      {u"WHERE age IN 1, 2", u"Syntax error: IN list must be enclosed in parentheses.", 14, 4},
      {u"WHERE t.name = 'x'", u"Column 't.name' in WHERE clause not found. Did you mean 'Name'?", 7, 6},
      {u"WHERE age", u"Syntax error: invalid condition 'age'", 7, 3},
      {u"ORDER BY age, city", u"Column 'age, city' in ORDER BY clause not found.", 10, 9},
      // Words the filter cannot do are refused, not read as part of a value.
      {u"WHERE age = 1 OR city = 2", u"Syntax error: OR is not supported by the in-place filter.", 15, 2},
      {u"WHERE age = 1 or city = 2", u"Syntax error: OR is not supported by the in-place filter.", 15, 2},
      {u"WHERE NOT age = 1", u"Syntax error: NOT is not supported by the in-place filter.", 7, 3},
      {u"WHERE city NOT LIKE 'a%'", u"Syntax error: NOT is not supported by the in-place filter.", 12, 3},
      {u"WHERE age BETWEEN 1 AND 5", u"Syntax error: BETWEEN is not supported by the in-place filter.", 11, 7},
      {u"LIMIT 10 OFFSET 5", u"Syntax error: OFFSET is not supported by the in-place filter.", 10, 6},
      // Clauses in the wrong order lose nothing silently.
      {u"LIMIT 5 WHERE age = 1", u"Syntax error: WHERE must come before LIMIT.", 9, 5},
      {u"SELECT * ORDER BY age WHERE age = 1", u"Syntax error: WHERE must come before ORDER BY.", 23, 5},
      {u"WHERE age = 1 SELECT city", u"Syntax error: SELECT must come before WHERE.", 15, 6},
      {u"WHERE age = 1 WHERE age = 2", u"Syntax error: WHERE appears more than once.", 15, 5},
      // (a = 1) keeps the function message: "(a" holds a "(".
      {u"WHERE (age = 1)",
       u"SQL functions in WHERE clause ('(age') are not supported by the in-place filter -- this should have been "
       u"routed to the analytical engine. Please report this as a bug.",
       7, 4},
  };
  // The query and error objects are new for each case, so nothing left by an earlier refusal can
  // satisfy a later expectation.
  for (const Refusal& c : cases) {
    InPlaceSqlQuery q;
    InPlaceSqlError e;
    EXPECT_FALSE(ParseInPlaceSqlText(kHeader, c.query, q, e)) << U8(c.query);
    EXPECT_EQ(U8(e.message), U8(c.message)) << U8(c.query);
    EXPECT_EQ(e.position, c.position) << U8(c.query);
    EXPECT_EQ(e.length, c.length) << U8(c.query);
  }
}

// SQL the language does not read is handed to the engine (the refusal says so); what it reads
// but finds wrong (a plain name that is no column, a bad literal) is its own error.
TEST(InPlaceSqlParse, SqlItDoesNotReadIsTheEnginesAndNamesAreItsOwn) {
  // The flag separates two kinds of refusal. "age > score" is true because the right side names a
  // column, which makes it a comparison of two columns; "age > notanumber" is false because the
  // word is neither a column nor a number.
  const struct {
    std::u16string query;
    bool engine;
  } cases[] = {
      {u"SELECT *, score * 2 AS s2 FROM current", true},
      {u"SELECT Name AS n", true},
      {u"SELECT upper(Name)", true},
      {u"SELECT age + 1", true},
      {u"WHERE LOWER(city) = 'x'", true},
      {u"WHERE age * 2 > 10", true},
      {u"WHERE age > score", true},  // two columns
      {u"WHERE age = 1 OR city = 'x'", true},
      {u"ORDER BY age, city", true},
      {u"LIMIT 10 OFFSET 5", true},
      {u"SELECT invalid_col", false},
      {u"SELECT \"first name\"", false},  // a quoted name is a name
      {u"WHERE nosuch = 1", false},
      {u"WHERE t.nosuch = 1", false},
      {u"ORDER BY nosuch", false},
      {u"WHERE age > notanumber", false},
      {u"WHERE /* open", false},
  };
  for (const auto& c : cases) {
    InPlaceSqlQuery q;
    InPlaceSqlError e;
    EXPECT_FALSE(ParseInPlaceSqlText(kHeader, c.query, q, e)) << U8(c.query);
    EXPECT_EQ(e.engine, c.engine) << U8(c.query) << ": " << U8(e.message);
  }
  InPlaceSqlQuery q;
  InPlaceSqlError e;
  ASSERT_FALSE(ParseInPlaceSqlText(kHeader, u"WHERE age = 1 /* open", q, e));
  EXPECT_EQ(U8(e.message), "Syntax error: unterminated /* comment.");
  EXPECT_EQ(e.position, 15);
}

// Comments read as spaces, doubled quotes as one, LIKE's "_" as any one character.
TEST(InPlaceSqlParse, CommentsAndDoubledQuotesReadAsTheEngineReadsThem) {
  // Both objects are reused for the successful parses below, so each parse has to replace the
  // conditions of the one before: index 0 must hold the new value, not "it's" from an earlier
  // query.
  InPlaceSqlQuery q;
  InPlaceSqlError e;
  // Columns keep the order in which they are written, not header order, hence 2 before 1.
  ASSERT_TRUE(ParseInPlaceSqlText(kHeader, u"SELECT city /* c */, age -- the age\n", q, e)) << U8(e.message);
  EXPECT_EQ(q.Columns, (std::vector<int64_t>{2, 1}));
  // The apostrophe inside the comment must not open a string, or the AND after it would be
  // swallowed and one condition lost. The comma in 'a,b' likewise must not split the IN list.
  ASSERT_TRUE(ParseInPlaceSqlText(kHeader, u"WHERE city = 'it''s' /* it's */ AND Name IN ('a,b', 'O''Hare') -- x", q, e))
      << U8(e.message);
  ASSERT_EQ(q.Conditions.size(), 2u);
  EXPECT_EQ(U8(q.Conditions[0].Value), "it's");
  EXPECT_EQ(q.Conditions[1].InValues, (std::vector<std::u16string>{u"a,b", u"O'Hare"}));
  ASSERT_TRUE(ParseInPlaceSqlText(kHeader, u"WHERE city = 'a -- b' AND age = '/* x */'", q, e)) << U8(e.message);
  EXPECT_EQ(U8(q.Conditions.at(0).Value), "a -- b");  // inside quotes nothing is a comment
  EXPECT_EQ(U8(q.Conditions.at(1).Value), "/* x */");
  ASSERT_TRUE(ParseInPlaceSqlText(kHeader, u"WHERE \"credit_limit\" = 5", q, e));
  EXPECT_EQ(q.Conditions.at(0).Column, 3);
  // The table gives the pattern first, while MatchLikePattern takes the value first. "_" needs
  // exactly one character and "%" may take none, so "_%_" matches "ab" but not "a", and "%b_"
  // fails on "abcd" because two characters follow the b. The last row shows that case is ignored.
  const struct {
    const char16_t* pattern;
    const char16_t* value;
    int match;
  } likes[] = {{u"a_c", u"abc", 1}, {u"a_c", u"a_c", 1}, {u"a_c", u"ac", 0},      {u"a_c%", u"aXcdef", 1},
               {u"%_d", u"d", 0},   {u"%_d", u"xd", 1},  {u"_%_", u"ab", 1},      {u"_%_", u"a", 0},
               {u"%b_", u"abc", 1}, {u"%b_", u"abcd", 0}, {u"A_C", u"abc", 1}};
  for (const auto& l : likes)
    EXPECT_EQ(MatchLikePattern(l.value, l.pattern), l.match) << U8(l.pattern) << " " << U8(l.value);
}

// Parses a query that must be accepted and returns the result. gtest's ASSERT macros cannot be
// used in a function that returns a value, so a failed parse is reported and the test goes on;
// callers that read conditions through at() then get an exception instead of reading past the end.
InPlaceSqlQuery Parsed(const std::u16string& query) {
  InPlaceSqlQuery q;
  InPlaceSqlError e;
  EXPECT_TRUE(ParseInPlaceSqlText(kHeader, query, q, e)) << U8(query) << ": " << U8(e.message);
  return q;
}

TEST(InPlaceSqlParse, ClausesColumnsAndConditions) {
  // In the select list a table prefix is dropped and a quoted name still means the column, so
  // t.city gives 2 and 'Name' gives 0. The word after the limit's number is ignored.
  InPlaceSqlQuery q = Parsed(u"SELECT t.city, 'Name' FROM anything WHERE age >= 5 AND city LIKE 'x AND y' "
                             u"ORDER BY score DESC LIMIT 5 rows");
  EXPECT_EQ(q.Columns, (std::vector<int64_t>{2, 0}));
  EXPECT_EQ(U8(q.ColumnsText), "2,0");
  ASSERT_EQ(q.Conditions.size(), 2u);
  EXPECT_EQ(q.Conditions[0].Column, 1);
  EXPECT_EQ(U8(q.Conditions[0].Operator), ">=");
  // An unquoted number is flagged as numeric and its value is kept beside the text.
  EXPECT_EQ(q.Conditions[0].Numeric, 1);
  EXPECT_EQ(q.Conditions[0].number, 5.0);
  EXPECT_EQ(U8(q.Conditions[1].Value), "x AND y");  // a quoted AND splits nothing
  EXPECT_EQ(q.OrderColumn, 5);
  EXPECT_EQ(q.OrderAscending, 0);
  EXPECT_EQ(q.Limit, 5);

  // Keywords count only at the start or after a space: credit_limit and somewhere are columns.
  q = Parsed(u"WHERE credit_limit > 5 AND somewhere = 1");
  ASSERT_EQ(q.Conditions.size(), 2u);
  EXPECT_EQ(q.Conditions[0].Column, 3);
  EXPECT_EQ(q.Conditions[1].Column, 4);

  // "<>" is "!="; a closing ";" belongs to no clause.
  q = Parsed(u"WHERE age <> 5;");
  EXPECT_EQ(U8(q.Conditions.at(0).Operator), "!=");
  EXPECT_EQ(U8(q.Conditions.at(0).Value), "5");
  // The semicolon must go before the direction is read, or "desc;" would not be recognised as
  // descending. The blank after it must not hide it.
  q = Parsed(u"ORDER BY score desc; ");
  EXPECT_EQ(q.OrderColumn, 5);
  EXPECT_EQ(q.OrderAscending, 0);
  q = Parsed(u"WHERE age = 1;");
  EXPECT_EQ(U8(q.Conditions.at(0).Value), "1");

  // Text without any keyword is read as a select list, and names match whatever their case.
  q = Parsed(u"name, age");
  EXPECT_EQ(q.Columns, (std::vector<int64_t>{0, 1}));
  // The empty entry ends the list: the query is accepted, but age is not among the columns.
  q = Parsed(u"SELECT Name,,age");
  EXPECT_EQ(q.Columns, (std::vector<int64_t>{0}));
  // A WHERE followed directly by another clause means no conditions, unlike a WHERE at the very
  // end of the query, which is refused.
  q = Parsed(u"SELECT * WHERE ORDER BY age");
  EXPECT_TRUE(q.Conditions.empty());
  EXPECT_EQ(q.OrderColumn, 1);
  // IN needs no space before its parenthesis, either kind of quote is stripped from the values,
  // and a trailing comma adds no empty value. Operators come out in upper case however they were
  // typed.
  q = Parsed(u"WHERE city IN(1,2) AND age IN ('A', \"b\",) AND city is not null AND age IS NULL");
  ASSERT_EQ(q.Conditions.size(), 4u);
  EXPECT_EQ(q.Conditions[0].InValues, (std::vector<std::u16string>{u"1", u"2"}));
  EXPECT_EQ(q.Conditions[1].InValues, (std::vector<std::u16string>{u"A", u"b"}));
  EXPECT_EQ(U8(q.Conditions[2].Operator), "IS NOT NULL");
  EXPECT_EQ(U8(q.Conditions[3].Operator), "IS NULL");
  // Equality accepts a word that is no number and keeps it as text, where ">" refuses it. Quotes
  // also make a literal text, so '30' is not numeric even after ">=".
  q = Parsed(u"WHERE age = notanumber AND city >= '30'");
  EXPECT_EQ(q.Conditions.at(0).Numeric, 0);
  EXPECT_EQ(q.Conditions.at(1).Numeric, 0);
  q = Parsed(u"WHERE city = 'SELECT it WHERE x'");
  EXPECT_EQ(U8(q.Conditions.at(0).Value), "SELECT it WHERE x");

  // A negative or unreadable limit becomes 0 instead of an error. "$" introduces hexadecimal: $1F
  // is 1 * 16 + 15 = 31.
  for (const auto& [limit, value] : std::vector<std::pair<std::u16string, int64_t>>{
           {u"LIMIT -3", 0}, {u"LIMIT 0", 0}, {u"LIMIT abc", 0}, {u"LIMIT 15", 15}, {u"LIMIT $1F", 31}})
    EXPECT_EQ(Parsed(limit).Limit, value) << U8(limit);
}

TEST(InPlaceSqlParse, EditDistanceIgnoresCaseAndSkipsFarCells) {
  // Swapped letters count as two edits, since there is no single step for a swap.
  EXPECT_EQ(LevenshteinDistance(u"Name", u"nmae"), 2);
  EXPECT_EQ(LevenshteinDistance(u"", u"abc"), 3);
  EXPECT_EQ(LevenshteinDistance(u"kitten", u"SITTING"), 3);
  // The bounded distance agrees with the full one up to its limit, and answers limit + 1 beyond.
  const std::u16string words[] = {u"", u"a", u"Name", u"nmae", u"Nam", u"names", u"kitten", u"sitting", u"xyz"};
  // For kitten and sitting, whose full distance is 3, a limit of 1 must give 2 and a limit of 3
  // must give 3. Pairs with the empty word and with equal words are covered too.
  for (const std::u16string& a : words)
    for (const std::u16string& b : words)
      for (int64_t limit : {0, 1, 2, 3})
        EXPECT_EQ(LevenshteinDistanceUpTo(a, b, limit), std::min(LevenshteinDistance(a, b), limit + 1))
            << U8(a) << " / " << U8(b) << " up to " << limit;
  // A full table for two texts of about a million characters would need some 10^12 cells, so this
  // case finishes only if the work stays near the diagonal. The two added letters make the
  // distance 2.
  const std::u16string longName(1 << 20, u'y');
  EXPECT_EQ(LevenshteinDistanceUpTo(longName, longName + u"zz", 2), 2);  // a band, not a square
  // A hostile header cell of a million characters is never measured.
  std::vector<std::u16string> header = {std::u16string(1 << 20, u'x'), u"age"};
  // The huge name must be passed over without stopping the search, so that age, one edit away, is
  // still suggested.
  InPlaceSqlQuery q;
  InPlaceSqlError e;
  EXPECT_FALSE(ParseInPlaceSqlText(header, u"SELECT agx", q, e));
  EXPECT_EQ(U8(e.message), "Column 'agx' not found. Did you mean 'age'?");
}

// A number here is an optional sign, digits with at most one point, and at least one digit, with
// blanks allowed around it. Exponents are refused.
TEST(NumericText, PlainNumbersOnly) {
  const std::pair<std::u16string, bool> cases[] = {
      {u"-12.5", true}, {u"+7", true},  {u".5", true}, {u"5.", true},  {u"  42  ", true}, {u"1e5", false},
      {u"1.2.3", false}, {u"12-", false}, {u".", false}, {u"+", false}, {u"", false},      {u"n/a", false}};
  for (const auto& [text, numeric] : cases) EXPECT_EQ(IsNumericText(text), numeric) << U8(text);
  EXPECT_EQ(ReadNumericText(u" +7 "), 7.0);
  EXPECT_EQ(ReadNumericText(u"5."), 5.0);
  EXPECT_EQ(ReadNumericText(u".5"), 0.5);
  // The comparison is exact, so the reader must arrive at the same double as the compiler does for
  // this literal; rounding errors gathered digit by digit would fail it.
  EXPECT_EQ(ReadNumericText(u"19.990000001"), 19.990000001);
}

}  // namespace
