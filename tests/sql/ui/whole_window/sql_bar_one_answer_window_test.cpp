// One query, one answer: the SQL bar answers a simple query in place and hands anything else to
// the engine, and both roads must match the same rows. Each condition runs through the query
// field's Enter key twice: as typed (in place, the row map of the tab) and with a computed column
// added (the engine, its result tab); the ids of both must be the same set.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "core/document/io/document_open.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "core/work/main_thread_calls.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "shell/window/panel_visibility.h"
#include "sql/bar/sql_history.h"
#include "sql/engine/duckdb_memory.h"
#include "sql/ui/bar/sql_bar_inplace_run.h"
#include "sql/bar/sql_history_list.h"
#include "sql/ui/bar/sql_bar_events.h"
#include "sql/ui/bar/sql_bar_run.h"
#include "sql/ui/bar/sql_completion_popup.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/fields/csv_cells.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/sql/ui/whole_window/sql_bar_keys.h"
#include "tests/sql/engine_test_support.h"
#include "view/paint/draw_list.h"
#include "view/paint/row_renderer.h"
#include "view/rows/display_rows.h"
#include "tabular/state/table_state.h"

namespace {

namespace fs = std::filesystem;
using namespace SqlBarGadgets;

class SqlBarOneAnswer : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    MainThreadCalls::EndShutdown();
    MainThreadCalls::SetMainThread();
    EngineTest::UseBuiltLibrary();
    G_SqlHistory.clear();
    RebuildSqlHistoryArray();
    dir_ = fs::path(testing::TempDir()) / "sql_bar_one_answer";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "table.csv").string();
  }
  void TearDown() override {
    HideSqlCompletionPopup();
    SetSqlBarVisible(0);
    G_SqlHistory.clear();
    RebuildSqlHistoryArray();
    MainWindowFixture::TearDown();
    fs::remove_all(dir_);
  }

  EditorSession* OpenTable(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
    EditorSession* blank = Session(u"", 0);
    if (Document_Core::OpenFileInNewSession(blank, path_) != 1) return nullptr;
    Pump();
    SetSqlBarVisible(1);
    Pump();
    return tab_.activeSession;
  }
  // A Parquet or NDJSON file opened as its grid.
  EditorSession* OpenGrid(const std::string& path) {
    EditorSession* blank = Session(u"", 0);
    if (Document_Core::OpenFileInNewSession(blank, path) != 1) return nullptr;
    Pump();
    SetSqlBarVisible(1);
    Pump();
    return tab_.activeSession;
  }
  // Enter in the query field, then the loop until the query is done.
  static void Run(const std::u16string& query) {
    QuorvexTest::EnterSqlBarQuery(query);
    QuorvexTest::WaitForSqlBarQuery();
  }
  static std::string Status() { return Utf16ToUtf8(Ui::GetGadgetText(kStatus)); }

  // The ids (column 0) of the rows the in-place road shows for the condition.
  std::set<std::string> InPlace(EditorSession* s, const std::u16string& condition) {
    tab_.activeSession = s;
    Run(u"SELECT * FROM current WHERE " + condition);
    std::set<std::string> ids;
    EXPECT_EQ(tab_.activeSession, s) << "answered in place: " << Status();
    EXPECT_EQ(Status().rfind("Matched: ", 0), 0u) << Status();
    if (!TableModeOf(s).CsvRowMapActive) return ids;
    for (int64_t v = 0; v < TableModeOf(s).CsvRowMapRowCount; ++v)
      ids.insert(Utf16ToUtf8(GetCsvCellText(s, TableModeOf(s).CsvRowMapViewToDoc[size_t(v)], 0)));
    return ids;
  }
  // The ids of the engine's result tab for the same condition (the computed column sends the
  // query there); the result tab is closed again.
  std::set<std::string> Engine(EditorSession* s, const std::u16string& condition) {
    tab_.activeSession = s;
    Run(u"SELECT *, 1 AS one FROM current WHERE " + condition);
    std::set<std::string> ids;
    EXPECT_EQ(Status(), "Query opened as new tab.");
    EditorSession* result = tab_.activeSession;
    if (!result || result == s) return ids;
    const int64_t lines = GetSessionLineCount(result);
    for (int64_t row = 1; row < lines; ++row) {
      if (IsCsvTrailingEmptyLine(result, row)) continue;
      ids.insert(Utf16ToUtf8(GetCsvCellText(result, row, 0)));
    }
    DestroyEditorSession(result);
    tab_.activeSession = s;
    return ids;
  }

  fs::path dir_;
  std::string path_;
};

// Comments read as spaces, '' as one quote, LIKE's "_" as any one character, letters of either
// case as the same letter, an empty cell as no value; the grid draws the first match under the
// header.
TEST_F(SqlBarOneAnswer, InPlaceMatchesAgreeWithTheEngineOverCommentsQuotesCaseAndLike) {
  EditorSession* s = OpenTable(
      "id,region,city,code,score\n"
      "1,eu-west-1,it's,a_c,10\n"
      "2,eu-west-1,Boston,abc,20\n"
      "3,us-east-1,it's,a%c,30\n"
      "4,eu-west-2,Paris,axc,40\n"
      "5,us-east-1,O'Hare,a_cd,50\n"
      "6,EU-WEST-1,paris,ABC,\n"
      "7,us-east-1,,A_C,70\n"
      "8,Eu-West-2,ÄRGER,Abc,80\n");
  ASSERT_NE(s, nullptr);
  const std::u16string conditions[] = {
      u"region = 'eu-west-1' /* eu only */",
      u"region = 'eu-west-1' -- eu only",
      u"/* first */ region = 'us-east-1'",
      u"region = 'eu-west-1' /* it's a note */",
      u"region = 'eu-west-1' /* outer /* inner */ still a comment */",
      u"city = 'it''s'",
      u"city = 'O''Hare'",
      u"city = 'paris'",
      u"city = 'PARIS'",
      u"city = 'ärger'",
      u"city != 'x -- y'",
      u"city != 'Paris'",
      u"city IN ('it''s', 'PARIS')",
      u"city < 'p'",
      u"city >= 'Boston'",
      u"code IN ('a,c', 'abc')",
      u"code LIKE 'a_c'",
      u"code LIKE 'A_C%'",
      u"code LIKE '%_d'",
      u"code LIKE 'abc'",
      u"city LIKE 'p%'",
      u"city LIKE '%ER'",
      u"score != 40",
      u"score = 1e1",
      u"score > 1.5E1",
      u"score <= 3e+1",
      u"score != -1e-1",
      u"score IS NULL",
      u"city IS NULL",
      u"score > 15 /* more */ AND region = 'EU-west-1'",
  };
  for (const std::u16string& condition : conditions) {
    SCOPED_TRACE(Utf16ToUtf8(condition));
    const std::set<std::string> engine = Engine(s, condition);
    const std::set<std::string> inPlace = InPlace(s, condition);
    EXPECT_EQ(inPlace, engine);
    EXPECT_EQ(GetDisplayLineCount(s, 0), int64_t(inPlace.size()) + 1);
    if (inPlace.empty()) continue;
    DrawList row;
    LayoutTextRow(s, 1, 0, 1000, row);
    bool drawn = false;
    for (const DrawItem& item : row.items)
      drawn = drawn || (item.kind == DrawItem::kText && Utf16ToUtf8(item.text) == *inPlace.begin());
    EXPECT_TRUE(drawn) << "the first match, id " << *inPlace.begin();
  }
}

// IN compares texts in place, so a member written with an exponent sends the query to the engine,
// which reads it as a number.
TEST_F(SqlBarOneAnswer, AnInListMemberWithAnExponentIsTheEnginesNumber) {
  EditorSession* s = OpenTable("id,score\r\n1,10\r\n2,20\r\n3,30\r\n4,40\r\n");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Engine(s, u"score IN (2e1, 40)"), (std::set<std::string>{"2", "4"}));
  tab_.activeSession = s;
  Run(u"SELECT * FROM current WHERE score IN (2e1, 40)");
  EXPECT_EQ(Status(), "Query opened as new tab.");
  EditorSession* result = tab_.activeSession;
  ASSERT_TRUE(result && result != s);
  std::set<std::string> ids;
  for (int64_t row = 1; row < GetSessionLineCount(result); ++row)
    if (!IsCsvTrailingEmptyLine(result, row)) ids.insert(Utf16ToUtf8(GetCsvCellText(result, row, 0)));
  EXPECT_EQ(ids, (std::set<std::string>{"2", "4"}));
  DestroyEditorSession(result);
}

// A generated table: random files of mixed-case words, empty cells and numbers, and random WHERE
// clauses of the in-place language over them; both roads give the same rows every time.
TEST_F(SqlBarOneAnswer, GeneratedWhereClausesMatchTheSameRowsOnBothRoads) {
  std::mt19937 random(20261229);
  const auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };
  const auto chance = [&](int percent) { return int(pick(100)) < percent; };
  const std::vector<std::u16string> cities = {u"Paris", u"paris", u"PARIS", u"Boston", u"boston", u"Ärger",
                                              u"ärger", u"Éclair", u"oslo", u"O'Hare", u"Zurich", u"a_b"};
  const std::vector<std::u16string> codes = {u"a_c", u"A_C", u"abc", u"AbC", u"a%c", u"xyz", u"XyZ1", u"q"};
  // Each letter in a random case.
  const auto recase = [&](std::u16string text) {
    for (char16_t& c : text) {
      if (!chance(50)) continue;
      const std::u16string one(1, c);
      const std::u16string flipped = Utf16ToLower(one) == one ? Utf16ToUpper(one) : Utf16ToLower(one);
      if (flipped.size() == 1) c = flipped[0];
    }
    return text;
  };
  const auto quoted = [](const std::u16string& text) {
    std::u16string out = u"'";
    for (char16_t c : text) out += c == u'\'' ? std::u16string(u"''") : std::u16string(1, c);
    return out + u"'";
  };
  const auto csvField = [](const std::u16string& text) {
    return text.find_first_of(u",\"") == std::u16string::npos ? Utf16ToUtf8(text) : "\"" + Utf16ToUtf8(text) + "\"";
  };
  const std::u16string textColumns[] = {u"city", u"code"};
  const std::u16string numberColumns[] = {u"score", u"price"};
  const auto vocabulary = [&](const std::u16string& column) -> const std::vector<std::u16string>& {
    return column == u"city" ? cities : codes;
  };
  const auto likePattern = [&](std::u16string word) {
    if (chance(30) && word.size() > 1) word[pick(word.size())] = u'_';
    switch (pick(4)) {
      case 0: return word.substr(0, 1 + pick(word.size())) + u"%";
      case 1: return u"%" + word.substr(pick(word.size()));
      case 2: return u"%" + word.substr(pick(word.size()), 2) + u"%";
      default: return word;
    }
  };
  const auto condition = [&]() -> std::u16string {
    static const char16_t* const kOperators[] = {u"=", u"!=", u"<", u">", u"<=", u">="};
    if (chance(55)) {
      const std::u16string column = textColumns[pick(2)];
      const std::vector<std::u16string>& words = vocabulary(column);
      switch (pick(5)) {
        case 0: return column + (chance(50) ? u" IS NULL" : u" IS NOT NULL");
        case 1: {
          std::u16string list;
          for (size_t i = 0, n = 1 + pick(3); i < n; ++i) list += (i ? u", " : u"") + quoted(recase(words[pick(words.size())]));
          return column + u" IN (" + list + u")";
        }
        case 2: return column + u" LIKE " + quoted(likePattern(recase(words[pick(words.size())])));
        default: return column + u" " + kOperators[pick(6)] + u" " + quoted(recase(words[pick(words.size())]));
      }
    }
    const std::u16string column = numberColumns[pick(2)];
    if (chance(10)) return column + u" IS NULL";
    const std::u16string value =
        column == u"score" ? Utf8ToUtf16(std::to_string(pick(101))) : Utf8ToUtf16(std::to_string(pick(1000)) + ".5");
    return column + u" " + kOperators[pick(6)] + u" " + value;
  };

  // Records of id, city, code, score, price ("" for none); the first has every field.
  struct Record {
    int id;
    std::u16string city, code;
    std::string score, price;
  };
  const auto records = [&](int rows) {
    std::vector<Record> out;
    for (int id = 1; id <= rows; ++id) {
      const bool full = id == 1;
      out.push_back(Record{id, !full && chance(12) ? u"" : recase(cities[pick(cities.size())]),
                           !full && chance(8) ? u"" : codes[pick(codes.size())],
                           !full && chance(10) ? "" : std::to_string(pick(101)),
                           !full && chance(10) ? "" : std::to_string(pick(1000)) + "." + std::to_string(1 + pick(99))});
    }
    return out;
  };
  const auto csv = [&](const std::vector<Record>& rows) {
    std::string bytes = "id,city,code,score,price\r\n";
    for (const Record& r : rows)
      bytes += std::to_string(r.id) + "," + csvField(r.city) + "," + csvField(r.code) + "," + r.score + "," + r.price +
               "\r\n";
    return bytes;
  };
  const auto jsonText = [](const std::u16string& text) {
    std::string out = "\"";
    for (char c : Utf16ToUtf8(text)) out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
  };
  // A field with no value is left out or written as null, by turns.
  const auto ndjson = [&](const std::vector<Record>& rows) {
    std::string bytes;
    for (const Record& r : rows) {
      std::string line = "{\"id\":" + std::to_string(r.id);
      const auto member = [&](const char* name, const std::string& value) {
        if (!value.empty()) line += std::string(",\"") + name + "\":" + value;
        else if (r.id % 2) line += std::string(",\"") + name + "\":null";
      };
      member("city", r.city.empty() ? "" : jsonText(r.city));
      member("code", r.code.empty() ? "" : jsonText(r.code));
      member("score", r.score);
      member("price", r.price);
      bytes += line + "}\n";
    }
    return bytes;
  };
  const auto ask = [&](EditorSession* s, const std::string& file) {
    for (int q = 0; q < 14; ++q) {
      std::u16string where = condition();
      for (size_t more = pick(3); more > 0; --more) where += u" AND " + condition();
      SCOPED_TRACE(file + ": " + Utf16ToUtf8(where));
      EXPECT_EQ(InPlace(s, where), Engine(s, where));
    }
    DestroyEditorSession(s);
    tab_.activeSession = nullptr;
  };

  for (int file = 0; file < 3; ++file) {
    EditorSession* s = OpenTable(csv(records(40 + int(pick(200)))));
    ASSERT_NE(s, nullptr);
    ask(s, "file " + std::to_string(file));
  }
  // A Parquet file and an NDJSON file from disk, big enough to be filtered on a worker, which
  // reads only the columns (the keys) the conditions name.
  const std::vector<Record> many = records(int(kInPlaceSqlWorkerRows) + 500);
  std::ofstream((dir_ / "many.csv").string(), std::ios::binary) << csv(many);
  const std::string parquet = (dir_ / "many.parquet").string();
  std::u16string error;
  ASSERT_EQ(DuckDbExecuteInMemory(u"COPY (SELECT * FROM read_csv('" + EngineTest::Lit((dir_ / "many.csv").string()) +
                                      u"', header=true)) TO '" + EngineTest::Lit(parquet) + u"' (FORMAT PARQUET);",
                                  &error, nullptr, 0),
            1)
      << Utf16ToUtf8(error);
  const std::string lines = (dir_ / "many.ndjson").string();
  std::ofstream(lines, std::ios::binary) << ndjson(many);
  for (const std::string& path : {parquet, lines}) {
    EditorSession* s = OpenGrid(path);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(TableModeOf(s).ParquetGridMode || TableModeOf(s).NdjsonGridMode);
    ASSERT_EQ(GetDisplayLineCount(s, 0), int64_t(many.size()) + 1);
    ask(s, path);
  }
}

}  // namespace
