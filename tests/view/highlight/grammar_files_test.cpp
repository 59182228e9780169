// Grammar files: token values, flag letters, loading keywords and rules, and what hostile files
// say (once) in the status bar.
#include "view/highlight/grammar_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text/regex/regex.h"
#include "core/text/text_utf.h"
#include "tests/support/test_env.h"
#include "tests/view/highlight_fixture.h"
#include "view/highlight/highlight_languages.h"
#include "view/highlight/line_tokenizers.h"

namespace {

using HighlightTest::HighlightFixture;

// Loading comes first because FindGrammar has nothing to return for a language that was not
// loaded. Repeated calls are harmless, since LoadGrammar reads a file once. The runs come back as
// start, length and token, so {4, 3, 101} is three bytes from offset 4 painted as 101.
std::vector<StyleRun> Tokenize(int64_t language, const std::string& line) {
  LoadGrammar(language);
  std::vector<StyleRun> runs;
  TokenizeLine(FindGrammar(language), reinterpret_cast<const unsigned char*>(line.data()), int64_t(line.size()), runs);
  return runs;
}

class GrammarFiles : public HighlightFixture {
 protected:
  // The folder carries the test's name, so a grammar written by one test is not there for the
  // next. It starts empty, and a test sees just the files it writes.
  void SetUp() override {
    HighlightFixture::SetUp();
    folder_ = QuorvexTest::TempDir() + "/grammars-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(folder_.c_str(), 0700);
    G_GrammarFolder = folder_;
  }
  // Binary mode keeps the bytes exactly as given. The stream is a temporary that closes at the end
  // of the statement, so the file is complete before LoadGrammar opens it.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << text;
  }
  std::string folder_;
};

// The fallback 7 comes back for blank text alone. Text without a usable number gives 0, and
// trailing letters are ignored, so "12px" is 12. The prefixes "0x" and "$" mean hexadecimal and
// "%" means binary: "$10" is 16 and "%101" is 5.
TEST(GrammarValues, TokenValuesAndFlagLetters) {
  const struct {
    const char* text;
    int64_t kind;
  } values[] = {{"0x65", 101}, {" 0X1f ", 31}, {"abc", 0}, {"", 7}, {"  ", 7}, {"12px", 12},
                {"-3", -3},    {"$10", 16},    {"%101", 5}, {"0xZZ", 0}};
  for (const auto& v : values) EXPECT_EQ(ParseTokenValue(Utf8ToUtf16(v.text), 7), v.kind) << v.text;
  // Flag letters are case-sensitive: the small i counts and the capital X is ignored.
  EXPECT_EQ(ParseRegexFlagLetters(u"iX"), Regex_NoCase);
  EXPECT_EQ(ParseRegexFlagLetters(u"iimsx"), Regex_NoCase | Regex_MultiLine | Regex_DotAll | Regex_Extended);
  EXPECT_EQ(ParseRegexFlagLetters(u"IMSX g"), 0u);
}

TEST_F(GrammarFiles, KeywordsAndRulesAsWritten) {
  // Each entry tries one way of writing a token. A value that comes to 0 drops its entry, so "abc"
  // and zero go, as does the list. True counts as 1 for a keyword, yet a rule whose token is true
  // is dropped. Fractions are cut, not rounded.
  Write("python.json", R"({
    "schema_version": 0,
    "keywords": {" Def ": "0x65", "abc": "abc", "zero": 0, "yes": true, "frac": 104.9, "list": [1]},
    "regex": [
      {"pattern": "x+", "token": 202, "flags": "iX"},
      {"pattern": "q", "token": 203, "flags": "", "options": "i"},
      {"pattern": "w", "token": 204, "options": "i"},
      {"pattern": "", "token": 205},
      {"pattern": "z", "token": 0},
      {"pattern": "v", "token": "0x130"},
      {"pattern": "u", "token": true},
      {"token": 201},
      "not an object"
    ]})");
  LoadGrammar(1);
  Grammar* g = FindGrammar(1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->loaded, 1);
  EXPECT_EQ(g->builtin, 0);
  EXPECT_EQ(g->keywords.at(u"def"), 101);
  EXPECT_EQ(g->keywords.at(u"yes"), 1);
  EXPECT_EQ(g->keywords.at(u"frac"), 104);
  EXPECT_EQ(g->keywords.count(u"abc"), 0u);
  EXPECT_EQ(g->keywords.count(u"zero"), 0u);
  EXPECT_EQ(g->keywords.count(u"list"), 0u);
  EXPECT_EQ(g->keywordCount, 3);
  ASSERT_EQ(g->ruleCount, 4);
  EXPECT_EQ(g->rules[3].kind, 0x130);
  // ruleNumber is the entry's place in the file counted from 1, not its index among the kept
  // rules. The fourth and fifth entries were dropped, so the rule at index 3 is number 6. Messages
  // about a rule can then name the entry its writer sees.
  EXPECT_EQ(g->rules[3].ruleNumber, 6);
  // Entries with no pattern, no usable token or the wrong type are left out without a message.
  EXPECT_TRUE(said.empty());
  // "iX": caseless only; "flags" present (even empty) hides "options".
  EXPECT_EQ(Tokenize(1, "XxQqWw"), (std::vector<StyleRun>{{0, 2, 202}, {3, 1, 203}, {4, 2, 204}}));
  // The key was trimmed and lower-cased from " Def ", and words of the line are looked up without
  // regard to case, so both spellings find it.
  EXPECT_EQ(Tokenize(1, "DEF def"), (std::vector<StyleRun>{{0, 3, 101}, {4, 3, 101}}));
}

TEST_F(GrammarFiles, LoadedOncePerRunWhateverHappensToTheFile) {
  Write("shell.json", R"({"keywords": {"fi": 101}})");
  LoadGrammar(7);
  ASSERT_EQ(FindGrammar(7)->keywords.size(), 1u);
  // Removing the file before writing it again makes it a new file with new content, and neither
  // fact causes a second read.
  unlink((folder_ + "/shell.json").c_str());
  Write("shell.json", R"({"keywords": {"fi": 102, "done": 101}})");
  LoadGrammar(7);
  EXPECT_EQ(FindGrammar(7)->keywords.size(), 1u);
  EXPECT_EQ(FindGrammar(7)->keywords.at(u"fi"), 101);
  // Ids of 0 and below are accepted and leave no grammar behind.
  LoadGrammar(0);
  LoadGrammar(-2);
  EXPECT_EQ(FindGrammar(0), nullptr);
  LoadGrammar(4);  // built-in: loaded without a file, silently
  ASSERT_NE(FindGrammar(4), nullptr);
  EXPECT_EQ(FindGrammar(4)->builtinTokenizer, 2);
  EXPECT_TRUE(said.empty());
}

// A grammar beside where the program was started is never read.
TEST_F(GrammarFiles, NoFallbackToTheCurrentFolder) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string planted = folder_ + "/planted";
  mkdir(planted.c_str(), 0700);
  mkdir((planted + "/grammars").c_str(), 0700);
  std::ofstream(planted + "/grammars/python.json") << R"({"keywords": {"def": 101}})";
  // From here a lookup relative to the current folder would find the planted file, while
  // G_GrammarFolder still names a folder without python.json.
  ASSERT_EQ(chdir(planted.c_str()), 0);
  LoadGrammar(1);
  // The old folder is restored before the checks, because the current folder belongs to the whole
  // process and later tests share it.
  EXPECT_EQ(chdir(cwd), 0);
  EXPECT_TRUE(FindGrammar(1)->keywords.empty());
  EXPECT_TRUE(said.empty());  // a missing file is silent
}

TEST_F(GrammarFiles, HostileFilesSayWhatWentWrongOnce) {
  // The text is valid JSON with a good keyword, so its size of over 2 MiB is the only reason to
  // refuse it.
  const std::string big = "{\"keywords\": {\"def\": 101}, \"pad\": \"" + std::string(2 << 20, 'x') + "\"}";
  // The shell case needs the raw string delimiter "json" because its pattern contains )", which
  // would end a plain raw string. That pattern is 12 characters long once JSON has unescaped it,
  // so offset 12 is its end, where the parenthesis is still open.
  const struct {
    int64_t language;
    std::string text;
    const char* sentence;
  } cases[] = {
      {1, big,
       "The grammar data/grammars/python.json could not be read (it is larger than 1 MiB); python files are "
       "shown without colours."},
      {2, "{ broken",
       "The grammar data/grammars/javascript.json could not be read (it is not valid JSON near byte 3); "
       "javascript files are shown without colours."},
      {6, "[{\"keywords\": {}}]",
       "The grammar data/grammars/markdown.json could not be read (its top level is not an object); markdown "
       "files are shown without colours."},
      {7, R"json({"keywords": {"fi": 101}, "regex": [{"pattern": "a", "token": 1}, {"pattern": "b", "token": 1},
             {"pattern": "c", "token": 1}, {"pattern": "([A-Z]+(\\d+)", "token": 202}]})json",
       "The grammar data/grammars/shell.json rule 4 was skipped: PCRE2 compile error 114 at offset 12: missing "
       "closing parenthesis."},
  };
  for (const auto& c : cases) Write(LanguageName(c.language) + ".json", c.text);
  for (const auto& c : cases) {
    said.clear();
    LoadGrammar(c.language);
    // The second call must add no sentence: a failed load counts as done too.
    LoadGrammar(c.language);
    ASSERT_EQ(said.size(), 1u) << c.sentence;
    EXPECT_EQ(Utf16ToUtf8(said[0]), c.sentence);
  }
  EXPECT_TRUE(FindGrammar(1)->keywords.empty());  // an unreadable file loads nothing
  EXPECT_EQ(FindGrammar(7)->ruleCount, 3);        // the other rules stay
  EXPECT_EQ(FindGrammar(7)->keywords.size(), 1u);
}

TEST_F(GrammarFiles, AFolderOrAPipeInPlaceOfTheFileIsNoGrammar) {
  mkdir((folder_ + "/python.json").c_str(), 0700);
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a plain
  // open would hang the test.
  ASSERT_EQ(mkfifo((folder_ + "/shell.json").c_str(), 0600), 0);
  LoadGrammar(1);
  LoadGrammar(7);  // must not block on the pipe
  EXPECT_TRUE(FindGrammar(1)->rules.empty());
  EXPECT_TRUE(FindGrammar(7)->rules.empty());
  EXPECT_TRUE(said.empty());
}

// The grammars that ship load silently, compile every rule and paint what the checks expect.
TEST_F(HighlightFixture, ShippedGrammarsLoadSilentlyAndPaintTheirKeywords) {
  // The plain fixture is used because GrammarFiles would point the loader at its own empty folder.
  for (int64_t language = 1; language <= kLanguageCount; ++language) {
    LoadGrammar(language);
    ASSERT_NE(FindGrammar(language), nullptr);
  }
  EXPECT_TRUE(said.empty()) << Utf16ToUtf8(said.empty() ? u"" : said[0]);
  // Languages 3, 4 and 5 are absent because built-in tokenizers paint them without rules.
  for (int64_t language : {1, 2, 6, 7, 8}) EXPECT_GT(FindGrammar(language)->ruleCount, 0) << language;
  EXPECT_TRUE(StyleRunsHaveToken(Tokenize(1, "def main():"), 101, 0, 3));
  EXPECT_TRUE(StyleRunsHaveToken(Tokenize(8, "Procedure Main()"), 101, 0, 9));
  // The type suffix ".i" does not stop the keyword before it from being found.
  EXPECT_TRUE(StyleRunsHaveToken(Tokenize(8, "procedure.i Main()"), 101, 0, 9));
  // Comments do not start inside strings, and strings do not start inside comments.
  EXPECT_EQ(Tokenize(1, "x = \"a#b\"  # it's"), (std::vector<StyleRun>{{4, 5, 201}, {11, 6, 203}}));
  EXPECT_EQ(Tokenize(2, "let s = 'a//b'; // don't"), (std::vector<StyleRun>{{0, 3, 101}, {8, 6, 201}, {16, 8, 203}}));
  EXPECT_EQ(Tokenize(7, "echo \"$HOME #x\" # done"),
            (std::vector<StyleRun>{{0, 4, 104}, {5, 10, 201}, {16, 6, 203}}));
  EXPECT_TRUE(StyleRunsHaveToken(Tokenize(6, "# Title"), 101, 0, 7));
  // The semicolon inside the string, at offset 6, starts no comment; the one at offset 10 does.
  EXPECT_TRUE(StyleRunsHaveToken(Tokenize(8, "x = \"a;b\" ; note"), 203, 10, 6));
}

}  // namespace
