// The line tokenizers: JSON, CSV and log lines, the grammar passes and their order, and rules
// that run into their match limit.
#include "view/highlight/line_tokenizers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "core/text/text_utf.h"
#include "tests/support/test_env.h"
#include "tests/view/highlight_fixture.h"
#include "view/highlight/builtin_tokenizers.h"

namespace {

using HighlightTest::HighlightFixture;
using Runs = std::vector<StyleRun>;

// A run of one letter and a tail (built by appending: g++ 12 warns falsely on operator+ here).
std::string Repeated(size_t count, char letter, const char* tail) {
  std::string text(count, letter);
  text += tail;
  return text;
}

Runs Tokenize(int64_t language, const std::string& line) {
  LoadGrammar(language);
  Runs runs;
  TokenizeLine(FindGrammar(language), reinterpret_cast<const unsigned char*>(line.data()), int64_t(line.size()), runs);
  return runs;
}

struct LineCase {
  const char* line;
  Runs runs;
};

TEST_F(HighlightFixture, JsonLines) {
  const LineCase cases[] = {
      {R"({"k" : 12})", {{0, 1, 402}, {1, 3, 401}, {5, 1, 402}, {7, 2, 202}, {9, 1, 402}}},
      {"[True, NULL, nil]", {{0, 1, 402}, {1, 4, 101}, {5, 1, 402}, {7, 4, 101}, {11, 1, 402}, {16, 1, 402}}},
      {R"("a\"b", "x)", {{0, 6, 201}, {6, 1, 402}, {8, 2, 201}}},
      {"- 1e 1. -2.5E+3", {{5, 2, 202}, {8, 7, 202}}},
      {"12abc", {{0, 2, 202}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokenize(3, c.line), c.runs) << c.line;
}

TEST_F(HighlightFixture, CsvLines) {
  const LineCase cases[] = {
      {" null ,12.5e3,12abc", {{0, 6, 303}, {6, 1, 302}, {7, 6, 202}, {13, 1, 302}}},
      {R"("a""b""c",TRUE)", {{0, 9, 301}, {9, 1, 302}, {10, 4, 303}}},
      {"\"open, still open", {{0, 17, 301}}},
      {"\"q\" 5,x", {{0, 3, 301}, {3, 2, 202}, {5, 1, 302}}},  // the text after a closing quote is a field
      {"1\t2\t3", {}},                             // a tab-separated line is one field
      {" 42 ", {{0, 4, 202}}},
      {",,", {{0, 2, 302}}},  // equal neighbours make one run
  };
  for (const auto& c : cases) EXPECT_EQ(Tokenize(4, c.line), c.runs) << c.line;
}

TEST_F(HighlightFixture, LogLines) {
  const LineCase cases[] = {
      {"2026-01-02T03:04:05.678Z ERR x", {{0, 23, 401}, {25, 3, 406}}},
      {"errors error", {{7, 5, 406}}},
      {"pid=42 pid pid=x tid:7", {{0, 6, 403}, {17, 5, 403}}},
      {"10.0.0.256 1.2.3.4", {{11, 7, 405}}},
      {"{user INFO} warn", {{0, 11, 404}, {12, 4, 405}}},  // a level word in the brace group keeps 404
      {"information Critical", {{0, 11, 404}, {12, 8, 407}}},
      {"2026-01-02 03:04:0", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokenize(5, c.line), c.runs) << c.line;
}

TEST(Scanners, NumbersTimestampsAddresses) {
  const std::u16string n = u"+.5 1. 1e 3E-2x";
  int64_t end = 0;
  EXPECT_TRUE(ScanNumberAt(n.data(), int64_t(n.size()), 0, &end));
  EXPECT_EQ(end, 3);
  EXPECT_TRUE(ScanNumberAt(n.data(), int64_t(n.size()), 4, &end));
  EXPECT_EQ(end, 6);
  EXPECT_FALSE(ScanNumberAt(n.data(), int64_t(n.size()), 7, &end));
  EXPECT_TRUE(ScanNumberAt(n.data(), int64_t(n.size()), 10, &end));
  EXPECT_EQ(end, 14);
  EXPECT_FALSE(ScanNumberAt(n.data(), int64_t(n.size()), 99, &end));
  const std::u16string cell = u"  -7.25 ";
  EXPECT_TRUE(IsNumberCell(cell.data(), int64_t(cell.size())));
  const std::u16string ts = u"x9999-99-99 99:99:99.";
  EXPECT_EQ(MatchIsoTimestampAt(ts.data(), int64_t(ts.size()), 1), 20);  // no ranges checked
  const std::u16string ip = u"255.255.255.2551";
  EXPECT_EQ(MatchIPv4At(ip.data(), int64_t(ip.size()), 0), 0);   // a fourth digit
  EXPECT_EQ(MatchIPv4At(ip.data(), 15, 0), 15);
  EXPECT_EQ(MatchIPv4At(u"1..2.3", 6, 0), 0);
}

class GrammarRules : public HighlightFixture {
 protected:
  void SetUp() override {
    HighlightFixture::SetUp();
    folder_ = QuorvexTest::TempDir() + "/rules-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(folder_.c_str(), 0700);
    G_GrammarFolder = folder_;
  }
  void Grammar(const std::string& text) { std::ofstream(folder_ + "/python.json") << text; }
  std::string folder_;
};

TEST_F(GrammarRules, TheFirstRuleWinsAndKeywordsFillOnlyUnmarkedWords) {
  Grammar(R"({"keywords": {"if": 101, "ab": 104, "42": 202, "é": 204},
              "regex": [{"pattern": "a+", "token": 301}, {"pattern": "[ab]+", "token": 302},
                        {"pattern": "#.*", "token": 203}]})");
  EXPECT_EQ(Tokenize(1, "aab if # if 42 É"),
            (Runs{{0, 2, 301}, {2, 1, 302}, {4, 2, 101}, {7, 9, 203}}));
  EXPECT_EQ(Tokenize(1, "IF 42 x_if É"), (Runs{{0, 2, 101}, {3, 2, 202}, {11, 1, 204}}));
}

TEST_F(GrammarRules, ColumnsAreUtf16UnitsAndLongLinesAreCut) {
  Grammar(R"({"regex": [{"pattern": "x", "token": 301}]})");
  EXPECT_EQ(Tokenize(1, "\xF0\x9F\x98\x80\xFFx"), (Runs{{3, 1, 301}}));  // a pair, then U+FFFD, then x
  EXPECT_EQ(Tokenize(1, Repeated(16383, 'a', "xx")), (Runs{{16383, 1, 301}}));
}

// A rule that runs into its match limit ends for that line; on its eighth such line it is
// switched off for the run and says so once. The other rules go on.
TEST_F(GrammarRules, ASlowRuleEndsOnItsLineAndIsSwitchedOffAfterEightLines) {
  Grammar(R"({"regex": [{"pattern": "\\d", "token": 202}, {"pattern": "(a+)*b", "token": 301},
                        {"pattern": "c", "token": 302}]})");
  const std::string hostile = "1 " + Repeated(40, 'a', "c b");
  // The first slow line is as long as a tokenized line gets: the rule gives up within its limit.
  EXPECT_EQ(Tokenize(1, Repeated(16381, 'a', "c b")), (Runs{{16381, 1, 302}}));
  for (int line = 2; line <= 7; ++line) {
    EXPECT_EQ(Tokenize(1, hostile), (Runs{{0, 1, 202}, {42, 1, 302}})) << line;
    EXPECT_TRUE(said.empty());
  }
  EXPECT_EQ(Tokenize(1, "ab"), (Runs{{0, 2, 301}}));  // still on between slow lines
  Tokenize(1, hostile);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(Utf16ToUtf8(said[0]), "The grammar data/grammars/python.json rule 2 is too slow and was switched off.");
  EXPECT_EQ(Tokenize(1, "ab 1"), (Runs{{3, 1, 202}}));
  Tokenize(1, hostile);
  EXPECT_EQ(said.size(), 1u);
}

}  // namespace
