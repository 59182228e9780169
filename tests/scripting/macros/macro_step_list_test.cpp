// The step editor's summary and commands.
#include <gtest/gtest.h>

#include "tests/scripting/macros/macro_fixture.h"

namespace {

// Checks the texts the step editor shows and the commands typed into it. ApplyMacroEditAnswer
// changes MacroSteps directly and returns an error text plus a flag that ends the editing, so the
// tests read the result back through Summary. Steps are numbered from 1 in commands and texts.
class MacroStepList : public QuorvexTest::MacroFixture {
 protected:
  static void Fill(int n) {
    MacroSteps.clear();
    // Letters repeat after 26, so step 40 has index 39 and shows 39 % 26 = 13, the letter 'n'.
    for (int i = 0; i < n; ++i) MacroSteps.push_back(Char(char16_t('a' + i % 26)));
  }
  static std::string Answer(const char16_t* text) { return Utf16ToUtf8(ApplyMacroEditAnswer(text).error); }
};

TEST_F(MacroStepList, TheSummaryListsFortyStepsAndCountsTheRest) {
  Fill(40);
  std::string summary = Summary();
  EXPECT_NE(summary.find("\r\n40. Text 'n'"), std::string::npos);
  EXPECT_EQ(summary.find("more)"), std::string::npos);
  Fill(41);
  summary = Summary();
  EXPECT_EQ(summary.substr(0, 10), "Steps: 41\r");
  EXPECT_TRUE(summary.ends_with("\r\n40. Text 'n'\r\n... (1 more)")) << summary;
  EXPECT_EQ(summary.find("41. "), std::string::npos);
}

TEST_F(MacroStepList, DescribesEveryKindOfStep) {
  MacroStep unknown;
  unknown.kind = 9;
  // A tab would be invisible between quotes, so it is described by its code.
  MacroStep tab = Char(u'\t');
  EXPECT_EQ(DescribeMacroStep(nullptr), u"?");
  EXPECT_EQ(DescribeMacroStep(&unknown), u"Unknown");
  EXPECT_EQ(DescribeMacroStep(&tab), u"Text code 9");
  const MacroStep f5 = Key(116, 0, 1);
  EXPECT_EQ(DescribeMacroStep(&f5), u"Key Ctrl+F5");
  const MacroStep find = Command(31, u"x");
  EXPECT_EQ(DescribeMacroStep(&find), u"Menu 31 (x)");
}

TEST_F(MacroStepList, EditorCommands) {
  MacroSteps = {Char('a'), Char('b')};
  // Equal numbers succeed before the range check, although step 3 does not exist.
  EXPECT_EQ(Answer(u"swap 3 3"), "");  // the same step: nothing to do, whatever the count
  EXPECT_EQ(Summary(), "Steps: 2\r\n1. Text 'a'\r\n2. Text 'b'");
  EXPECT_EQ(Answer(u"dup 2"), "");
  EXPECT_EQ(Answer(u"swap 1 9"), "Invalid step indexes.");
  // After dup 2 the list is a, b, b; swapping 1 and 3 gives b, b, a. Command words ignore case.
  EXPECT_EQ(Answer(u"Swap 1 3"), "");
  EXPECT_EQ(Summary(), "Steps: 3\r\n1. Text 'b'\r\n2. Text 'b'\r\n3. Text 'a'");
  EXPECT_EQ(Answer(u"del  1"), "Invalid step index.");  // two blanks: the number field is empty
  EXPECT_EQ(Answer(u"dup 0"), "Invalid step index.");
  EXPECT_EQ(Answer(u"DEL 1"), "");
  EXPECT_EQ(Answer(u"del 1"), "");
  EXPECT_EQ(Answer(u"del 1"), "");
  EXPECT_EQ(Summary(), "Steps: 0");
  EXPECT_EQ(Answer(u"frobnicate"), "Unknown command.");
  for (const char16_t* end : {u"done", u"EXIT", u" ok ", u"", u"  "}) EXPECT_TRUE(ApplyMacroEditAnswer(end).ends);
  EXPECT_FALSE(ApplyMacroEditAnswer(u"del 1").ends);
}

TEST_F(MacroStepList, ThePromptEndsWithTheCommandList) {
  MacroSteps = {Key(8)};
  EXPECT_EQ(MacroEditPrompt(), u"Steps: 1\r\n1. Key Backspace\r\n\r\nCommands: del N | dup N | swap A B | done");
  EXPECT_EQ(SelectMacroStep(1), 1);
  // A number past the end is refused and leaves the earlier selection in place.
  EXPECT_EQ(SelectMacroStep(2), 0);
  EXPECT_EQ(MacroCurrentStep, 1);
}

}  // namespace
