// An in-place query over an NDJSON file reads each line's bytes on several threads and turns only
// the cells it asks for into text; the rows it matches must be the ones the grid's own rows
// give. Generated lines from a fixed seed (escapes, non-ASCII text raw and escaped, a key
// written with an escape, duplicate keys, nested objects and arrays, nulls, missing keys, numbers
// in every form the grammar takes, CR LF, blank lines, lines that are no object or no JSON, bytes
// that are no UTF-8, nesting past the limit) and generated queries over the grid's columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/document/large/large_file_buffer.h"
#include "core/text/text_utf.h"
#include "datagrids/json/ndjson_grid.h"
#include "datagrids/json/ndjson_line_cells.h"
#include "sql/filter/inplace_sql_query.h"
#include "tabular/grid/csv_numeric_text.h"
#include "tests/support/test_env.h"

namespace {

std::string RandomLine(std::mt19937& random) {
  const auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };
  static const char* const kCities[] = {"\"Paris\"", "\"paris\"", "\"PAR\\u0049S\"", "\"\xC3\x84rger\"",
                                        "\"\\u00e4rger\"", "\"a,b\"", "\"say \\\"hi\\\"\"", "\"back\\\\slash\"",
                                        "\"line\\nbreak\"", "\"\"", "null", "42", "true", "\"O'Hare\"",
                                        "\"\xff\xfe bytes\"", "\"\\ud83d\\ude00 smile\""};
  static const char* const kScores[] = {"5", "-0", "007", "1e3", "2.5E-1", "99.5", "-12", "100000000000000000000",
                                        "0.1", "null", "\"7\"", "3.0"};
  static const char* const kBroken[] = {"not json", "[1, 2]", "\"text\"", "{\"id\": 1,", "{\"id\":1} tail",
                                        "", "   ", "{}", "{\"city\":\"ctrl\x01\"}", "{\"id\":\xc3}",
                                        "{\"id\":1,\"city\":\"x\",}", "\t{\"id\": 3, \"city\": \"padded\"}  "};
  if (pick(12) == 0) return kBroken[pick(std::size(kBroken))];
  if (pick(400) == 0) return std::string(200, '[') + std::string(200, ']');  // deeper than the grammar allows
  std::vector<std::string> members;
  members.push_back("\"id\":" + std::to_string(pick(1000)));
  if (pick(8)) members.push_back("\"city\":" + std::string(kCities[pick(std::size(kCities))]));
  if (pick(8)) members.push_back("\"score\" : " + std::string(kScores[pick(std::size(kScores))]));
  if (pick(3)) {
    std::string user = "{\"name\":" + std::string(kCities[pick(std::size(kCities))]) + ",\"id\":" + std::to_string(pick(50));
    if (pick(4) == 0) user += ",\"meta\":{\"deep\":[1,{\"x\":null}]}";
    members.push_back("\"user\":" + user + "}");
  }
  if (pick(4) == 0) members.push_back("\"tags\":[\"a\", 1, null, {\"b\":true}]");
  if (pick(10) == 0) members.push_back("\"c\\u0069ty\":\"escaped key\"");  // also the key city
  if (pick(10) == 0) members.push_back("\"user\":\"second\"");
  std::shuffle(members.begin() + 1, members.end(), random);
  std::string line = pick(10) == 0 ? " { " : "{";
  for (size_t i = 0; i < members.size(); ++i) line += (i ? ", " : "") + members[i];
  return line + (pick(10) == 0 ? " } " : "}");
}

TEST(NdjsonLineCells, GeneratedQueriesMatchTheRowsTheGridShows) {
  std::mt19937 random(20261230);
  const auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };
  const std::string path = QuorvexTest::TempDir() + "/ndjson_line_cells.ndjson";
  std::string bytes =
      "{\"id\":0,\"city\":\"Paris\",\"score\":1,\"user\":{\"name\":\"u\",\"id\":1,\"meta\":{}},\"tags\":[]}\n";
  for (int i = 1; i < 10000; ++i) bytes += RandomLine(random) + (pick(6) == 0 ? "\r\n" : "\n");
  std::ofstream(path, std::ios::binary) << bytes;

  MappedLineIndex index;
  LargeFile_Buffer::Init(index);
  ASSERT_TRUE(LargeFile_Buffer::Open(index, path));
  LargeFile_Buffer::GetLineCount(index);  // the whole index
  NdjsonGrid* grid = BuildNdjsonGridOverIndex(index, kNdjsonSampleLines, kNdjsonSampleDepth);
  ASSERT_NE(grid, nullptr);
  std::vector<std::u16string> names;
  for (const NdjsonColumn& c : grid->columns) names.push_back(c.keyPath);
  ASSERT_GE(names.size(), 6u);

  InPlaceSqlRowSource shown;  // the grid's rows, one by one
  shown.rowText = [grid](int64_t row) { return NdjsonGrid_GetRowText(grid, row); };
  shown.lineCount = NdjsonGrid_RowCount(grid);
  InPlaceSqlRowSource lines;  // the lines' bytes
  lines.bytes = reinterpret_cast<const unsigned char*>(bytes.data());
  lines.byteCount = int64_t(bytes.size());
  auto columns = std::make_shared<const std::vector<NdjsonColumn>>(grid->columns);
  lines.lineReader = [columns] { return std::make_unique<NdjsonLineCells>(columns); };
  lines.headerLine = false;

  static const char16_t* const kWords[] = {u"paris", u"PARIS", u"ärger", u"ÄRGER", u"a,b", u"say \"hi\"",
                                           u"back\\slash", u"42", u"true", u"o'hare", u"escaped key", u"second",
                                           u"not json", u"padded", u"\"text\"", u"[1, 2]", u"1000", u"ctrl"};
  static const char16_t* const kNumbers[] = {u"0", u"5", u"7", u"99.5", u"1000", u"-12", u"0.25", u"3"};
  static const char16_t* const kOps[] = {u"=", u"!=", u"<", u">", u"<=", u">="};
  const auto quoted = [](std::u16string text) {
    std::u16string out = u"'";
    for (char16_t c : text) out += c == u'\'' ? std::u16string(u"''") : std::u16string(1, c);
    return out + u"'";
  };
  const auto condition = [&]() -> std::u16string {
    const std::u16string column = u"\"" + names[pick(names.size())] + u"\"";
    switch (pick(7)) {
      case 0: return column + (pick(2) ? u" IS NULL" : u" IS NOT NULL");
      case 1: return column + u" IN (" + quoted(kWords[pick(std::size(kWords))]) + u", " +
                     quoted(kWords[pick(std::size(kWords))]) + u")";
      case 2: return column + u" LIKE " + quoted(u"%" + std::u16string(kWords[pick(std::size(kWords))]).substr(0, 3) + u"%");
      case 3: case 4: return column + u" " + kOps[pick(6)] + u" " + kNumbers[pick(std::size(kNumbers))];
      default: return column + u" " + kOps[pick(6)] + u" " + quoted(kWords[pick(std::size(kWords))]);
    }
  };
  int matchedSome = 0;
  for (int query = 0; query < 80; ++query) {
    std::u16string where = condition();
    if (pick(3) == 0) where += u" AND " + condition();
    const std::u16string text = u"SELECT * WHERE " + where + (pick(4) == 0 ? u" ORDER BY score DESC LIMIT 40" : u"");
    SCOPED_TRACE(Utf16ToUtf8(text));
    InPlaceSqlQuery q;
    InPlaceSqlError e;
    ASSERT_TRUE(ParseInPlaceSqlText(names, text, q, e)) << Utf16ToUtf8(e.message);
    InPlaceSqlResult byLines, byRows;
    ASSERT_EQ(EvaluateInPlaceSql(q, lines, InPlaceSqlControl{}, byLines), 1);
    ASSERT_EQ(EvaluateInPlaceSql(q, shown, InPlaceSqlControl{}, byRows), 1);
    EXPECT_EQ(byLines.rows, byRows.rows);
    EXPECT_EQ(byLines.lineCount, byRows.lineCount);
    matchedSome += byRows.rows.empty() ? 0 : 1;
  }
  EXPECT_GT(matchedSome, 30);
  NdjsonGrid_Free(grid);
  LargeFile_Buffer::Close(index);
}

// A number member's value as the filter reads it is the value of the text the grid shows for
// it. Numbers of every length, point place and precision around the grid's 15 digits, with and
// without exponent, trailing zeros and signs, a table and a generated set from a fixed seed.
TEST(NdjsonLineCells, ANumberReadsAsTheTextTheGridShowsForIt) {
  std::vector<std::string> literals = {
      "0", "-0", "-0.0", "0.000", "007", "5", "990", "990.15", "990.150000", "1.10", "0.1", "0.30000000000000004",
      "999.999999999999", "999.9999999999999", "99999999999999.9", "9999999999999.99", "0.999999999999999",
      "0.9999999999999999", "0.000000000000001", "0.0000000000000001", "123456789012345", "1234567890123456",
      "123456789012345.6", "12345678901234.5", "-12345678901234.56", "1e3", "2.5E-1", "-1e-7", "1E+308", "1e999",
      "100000000000000000000", "9007199254740993", "0.1000000000000000055511151231257827", "1.5000000000000000000001",
      "-990.15", "4.35", "8.875", "0.125", "1000000000000000", "999999999999999"};
  std::mt19937 random(20261231);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int i = 0; i < 4000; ++i) {
    std::string digits;
    const int count = 1 + pick(18);
    for (int d = 0; d < count; ++d) digits += char('0' + pick(10));
    const int point = pick(count + 1);
    std::string literal = (pick(3) == 0 ? "-" : "") + digits.substr(0, size_t(std::max(point, 1)));
    if (point > 0 && point < count) literal += "." + digits.substr(size_t(point));
    if (pick(10) == 0) literal += "e" + std::to_string(pick(40) - 20);
    literals.push_back(literal);
  }
  auto columns = std::make_shared<const std::vector<NdjsonColumn>>(std::vector<NdjsonColumn>{{u"v", {u"v"}}});
  NdjsonLineCells cells(columns);
  std::u16string scratch;
  for (const std::string& literal : literals) {
    SCOPED_TRACE(literal);
    const std::string line = "{\"v\": " + literal + "}";
    const std::u16string shown = NdjsonGrid_RenderLine(*columns, Utf8ToUtf16(line));
    cells.SetLine(line.data(), int64_t(line.size()));
    double value = 0;
    const bool number = cells.Number(0, &value, scratch);
    ASSERT_EQ(number, IsNumericText(shown)) << Utf16ToUtf8(shown);
    if (!number) continue;
    const double expected = ReadNumericText(shown);
    EXPECT_TRUE(value == expected) << Utf16ToUtf8(shown) << " read as " << value;
    EXPECT_EQ(std::signbit(value), std::signbit(expected)) << Utf16ToUtf8(shown);
  }
}

}  // namespace
