// Conditional formats without a window: which rule decides a record's formatting, how values
// count as true, what is logged for rules that cannot be evaluated (and, with a DbbLogOnce, how
// often), and the colour values of layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/forms/formats/conditional_format.h"
#include "dbbuilder/forms/formats/format_color.h"
#include "tests/dbbuilder/dbb_log_lines.h"

namespace {

using namespace Dbb;

using DbbTest::DbbLogLines;

// Compiles rules, evaluates them against an ExprContext and compares both the result and the log.
// Rules are tried in list order and the first true one decides. A rule that does not compile stays
// in the list with a null condition and is logged when it is evaluated, not when it is compiled.
// Because tests count log lines, they depend on starting with none. The colour tests at the end
// need neither rules nor the log.
class ConditionalFormat : public DbbTest::WithoutDbbLog {
 protected:
  // Leaves out the error argument of DbbCompileFormatRule, so a bad condition shows up only at
  // evaluation. A colour of -1 means no change.
  static DbbFormatRule Rule(const std::u16string& condition, int64_t fill, int64_t text, int64_t bold = 0,
                            int64_t italic = 0) {
    return DbbCompileFormatRule(condition, fill, text, bold, italic);
  }
  ExprContext ctx_;
};

TEST_F(ConditionalFormat, TheFirstTrueRuleDecidesEveryFieldIncludingItsNoChangeColours) {
  DbbFormatRuleList rules;
  rules.push_back(Rule(u"1 = 2", 0x111111, 0x222222, 1, 1));
  rules.push_back(Rule(u"2 > 1", -1, 0x0000FF, 0, 1));
  // This rule is true as well and sets the fill and bold that the second leaves unset, so any
  // merging would show in the result.
  rules.push_back(Rule(u"1 = 1", 0x00FF00, 0x00FF00, 1, 0));
  DbbFormatResult r;
  EXPECT_EQ(EvalConditionalFormat(&rules, &ctx_, &r), 1);
  EXPECT_EQ(r.matched, 1);
  EXPECT_EQ(r.fill_color, -1) << "the third rule's fill is not merged in";
  EXPECT_EQ(r.text_color, 0x0000FF);
  EXPECT_EQ(r.bold, 0);
  EXPECT_EQ(r.italic, 1);
  EXPECT_TRUE(DbbLogLines().empty());

  // A later call with no true rule leaves no trace of the earlier match.
  FreeConditionalFormatRules(&rules);
  EXPECT_TRUE(rules.empty());
  // r still holds the text colour and italic of the earlier match, so the checks below prove that
  // evaluation clears it first.
  rules.push_back(Rule(u"1 = 2", 5, 5, 1, 1));
  EXPECT_EQ(EvalConditionalFormat(&rules, &ctx_, &r), 0);
  EXPECT_EQ(r.matched, 0);
  EXPECT_EQ(r.fill_color, -1);
  EXPECT_EQ(r.text_color, -1);
  EXPECT_EQ(r.bold, 0);
  EXPECT_EQ(r.italic, 0);
}

TEST_F(ConditionalFormat, ValuesAreTrueByTheirKind) {
  // Text is false when it is empty, "0" or "false" in any letter case, compared without trimming,
  // so " false" and "00" are true. Numbers are false when equal to zero, which covers -0.0 but not
  // NaN, since NaN equals nothing.
  struct Case {
    const char* name;
    // Lambdas without captures convert to a plain function pointer, so each row can carry its own
    // setter.
    void (*set)(ExprContext*);
    int matches;
  } cases[] = {
      {"text FALSE", [](ExprContext* c) { ExprSetVarText(c, u"v", u"FALSE"); }, 0},
      {"text false", [](ExprContext* c) { ExprSetVarText(c, u"v", u"false"); }, 0},
      {"text 0", [](ExprContext* c) { ExprSetVarText(c, u"v", u"0"); }, 0},
      {"empty text", [](ExprContext* c) { ExprSetVarText(c, u"v", u""); }, 0},
      {"text ' false'", [](ExprContext* c) { ExprSetVarText(c, u"v", u" false"); }, 1},
      {"text 00", [](ExprContext* c) { ExprSetVarText(c, u"v", u"00"); }, 1},
      {"real 0.0", [](ExprContext* c) { ExprSetVarReal(c, u"v", 0.0); }, 0},
      {"real -0.0", [](ExprContext* c) { ExprSetVarReal(c, u"v", -0.0); }, 0},
      {"real NaN", [](ExprContext* c) { ExprSetVarReal(c, u"v", std::nan("")); }, 1},
      {"real 0.5", [](ExprContext* c) { ExprSetVarReal(c, u"v", 0.5); }, 1},
      {"integer 0", [](ExprContext* c) { ExprSetVarInt(c, u"v", 0); }, 0},
      {"integer -3", [](ExprContext* c) { ExprSetVarInt(c, u"v", -3); }, 1},
      {"boolean false", [](ExprContext* c) { ExprSetVarBool(c, u"v", 0); }, 0},
      {"boolean true", [](ExprContext* c) { ExprSetVarBool(c, u"v", 1); }, 1},
      {"null", [](ExprContext* c) { ExprSetVarNull(c, u"v"); }, 0},
  };
  DbbFormatRuleList rules;
  // The rule is compiled once and reads v from whichever context it is given, so each case needs
  // just a fresh context.
  rules.push_back(Rule(u"$$v", 7, 8));
  for (const Case& c : cases) {
    ExprContext ctx;
    c.set(&ctx);
    DbbFormatResult r;
    EXPECT_EQ(EvalConditionalFormat(&rules, &ctx, &r), c.matches) << c.name;
    EXPECT_EQ(r.fill_color, c.matches ? 7 : -1) << c.name;
  }
  EXPECT_TRUE(DbbLogLines().empty());
}

TEST_F(ConditionalFormat, BrokenRulesLogAndTheNextRuleApplies) {
  DbbFormatRuleList rules;
  std::u16string error;
  rules.push_back(DbbCompileFormatRule(u"price >", 1, 1, 0, 0, &error));
  EXPECT_EQ(rules.back().condition, nullptr);
  EXPECT_FALSE(error.empty()) << "the compiler's message for the reader to report";
  rules.push_back(Rule(u"", 2, 2));  // no condition at all
  // This one compiles and fails only while being evaluated, so it gets the other log message.
  rules.push_back(Rule(u"1 / 0 = 1", 3, 3));
  // Text that is neither empty, "0" nor "false" is true, so this rule matches once the three
  // before it have been passed over.
  rules.push_back(Rule(u"'yes'", 4, 4));
  DbbFormatResult r;
  EXPECT_EQ(EvalConditionalFormat(&rules, &ctx_, &r), 1);
  EXPECT_EQ(r.fill_color, 4);
  const std::vector<std::string> lines = DbbLogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("[1] Conditional format rule syntax error: price >"), std::string::npos) << lines[0];
  // The \r directly after the colon and blank shows that the condition text in the message is
  // empty.
  EXPECT_NE(lines[1].find("[1] Conditional format rule syntax error: \r"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("[1] Conditional format rule evaluation error: Division by zero"), std::string::npos)
      << lines[2];

  // Painted again and again: with a DbbLogOnce each message is written once until it is reset.
  std::filesystem::remove(DbbLogPath());
  DbbLogOnce once;
  for (int i = 0; i < 50; ++i) EvalConditionalFormat(&rules, &ctx_, &r, &once);
  EXPECT_EQ(DbbLogLines().size(), 3u);
  once.Reset();
  EvalConditionalFormat(&rules, &ctx_, &r, &once);
  // The file was not removed this time: three earlier lines plus three written after Reset.
  EXPECT_EQ(DbbLogLines().size(), 6u);
}

TEST_F(ConditionalFormat, NoRulesNoContextOrNoResultAnswerZeroQuietly) {
  DbbFormatRuleList empty, broken;
  broken.push_back(Rule(u"(", 1, 1));
  // Every field starts out set, so the checks show that the result is cleared even when there is
  // no rule to try.
  DbbFormatResult r{1, 5, 5, 1, 1};
  EXPECT_EQ(EvalConditionalFormat(&empty, &ctx_, &r), 0);
  EXPECT_EQ(r.matched, 0);
  EXPECT_EQ(r.fill_color, -1);
  EXPECT_EQ(r.text_color, -1);
  EXPECT_EQ(r.bold + r.italic, 0);
  r = DbbFormatResult{1, 5, 5, 1, 1};
  // Without a context no rule is tried, so the broken "(" is not logged either.
  EXPECT_EQ(EvalConditionalFormat(&broken, nullptr, &r), 0);
  EXPECT_EQ(r.fill_color, -1);
  EXPECT_EQ(EvalConditionalFormat(nullptr, &ctx_, &r), 0);
  EXPECT_EQ(EvalConditionalFormat(&broken, &ctx_, nullptr), 0);
  EXPECT_TRUE(DbbLogLines().empty());
}

TEST(FormatColor, HexAndDecimalTextsNumbersAndDefaults) {
  // Red sits in the low byte and blue in the high one, so #1E90FF is stored as 0xFF901E.
  const int64_t dodger = 0x1E | (0x90 << 8) | (0xFF << 16);
  // After trimming and one optional #, exactly six hex digits are read as RRGGBB; otherwise the
  // leading decimal digits count. So 123abc is hex and gives 0xbc3a12, while 12abc has five
  // characters and gives 12. With no leading digit the result is 0, and only blank text gives the
  // default. A very long run of digits is cut short, so it cannot overflow.
  const struct {
    const char16_t* text;
    int64_t want;
  } texts[] = {
      {u"#1E90FF", dodger}, {u"1E90FF", dodger},   {u"  #1e90ff ", dodger}, {u"abc", 0},   {u"#abc", 0},
      {u"255", 255},        {u"12abc", 12}, {u"123abc", 0xbc3a12},      {u"#123456789", 123456789},  {u"", -1}, {u"  ", -1},
      {u"##1E90FF", 0},     {u"GGGGGG", 0},        {u"99999999999999999999999", 999999999999999},
  };
  for (const auto& t : texts) EXPECT_EQ(DbbColorFromText(t.text, -1), t.want) << Utf16ToUtf8(t.text);

  const DbbJson object = DbbJson::parse(R"({"fill_color": 16711680, "fillColor": "#000000", "textColor": "#00FF00",
      "a": 12.7, "b": true, "c": null, "d": [1], "e": ""})");
  // A number is taken as an already stored colour, without swapping bytes.
  EXPECT_EQ(DbbColorMember(object, "fill_color", "fillColor", -1), 16711680) << "the first key wins";
  EXPECT_EQ(DbbColorMember(object, "text_color", "textColor", -1), 0xFF00);
  EXPECT_EQ(DbbColorMember(object, "a", nullptr, -1), 12);
  // A boolean, null, array, empty text or missing key gives the default; the nullptr means there
  // is no second key to try.
  for (const char* key : {"b", "c", "d", "e", "missing"}) EXPECT_EQ(DbbColorMember(object, key, nullptr, -1), -1) << key;
}

}  // namespace
