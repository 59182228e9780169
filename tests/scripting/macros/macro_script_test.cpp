// The macro as a script: the generated lines, and scripts that the engine runs on a session.
#include <gtest/gtest.h>

#include "core/buffer/piece_table.h"
#include "scripting/callback_table.h"
#include "scripting/macros/macro_script.h"
#include "scripting/runs/script_runs.h"
#include "tests/scripting/macros/macro_fixture.h"

namespace {

// Checks the text that MacroToScript generates, then runs such scripts on the fixture's session
// and compares the resulting document. Body cuts off the fixed opening and closing so a test can
// compare just the lines its steps produce. RunOnSession goes the whole way, from script text
// through the script engine to the piece table, and so catches scripts that look right but move
// the cursor wrongly.
class MacroScript : public QuorvexTest::MacroFixture {
 protected:
  // The lines between the opening block and the closing lines.
  static std::string Body(const std::vector<MacroStep>& steps) {
    const std::string all = Utf16ToUtf8(MacroToScript(steps));
    const std::string open = "  let curCol = sel.startCol || 0;\r\n\r\n";
    const std::string close = "\r\n  app.setStatus('Macro script executed successfully.');\r\n})();\r\n";
    const size_t from = all.find(open);
    EXPECT_NE(from, std::string::npos);
    EXPECT_EQ(all.substr(all.size() - close.size()), close);
    // The length is the whole script less the closing block, everything before the opening match
    // and the opening itself.
    return all.substr(from + open.size(), all.size() - close.size() - from - open.size());
  }
  std::string RunOnSession(const std::u16string& script) {
    // The script edits the session through the host, so the callbacks are registered before the
    // run starts.
    RegisterJsHostCallbacks();
    std::string result, error;
    EXPECT_EQ(BeginScriptRun(session_, Utf16ToUtf8(script), 5000, &result, &error), 1) << error;
    return Utf16ToUtf8(Document_Core::GetText(session_->text, 0, Document_Core::GetLength(session_->text)));
  }
};

TEST_F(MacroScript, OpensWithTheHeaderBlock) {
  const std::string all = Utf16ToUtf8(MacroToScript({}));
  const std::string rule = "// " + std::string(74, '=') + "\r\n";
  EXPECT_EQ(all.substr(0, all.find("(() => {")),
            rule + "// Quorvex Generated Macro Script\r\n// Conforms to Quorvex Scripting API v1.0 (SpiderMonkey "
                   "ES2020)\r\n" + rule);
}

TEST_F(MacroScript, TypingIsCollectedUntilAKeyOrCommand) {
  // Enter forces the pending text out first, so three characters become one insert and curCol
  // grows by 3 before the line break resets it.
  EXPECT_EQ(Body({Char('a'), Char('b'), Char('c'), Key(13)}),
            "  document.insert(curLine, curCol, \"abc\");\r\n  curCol += 3;\r\n"
            "  document.insert(curLine, curCol, '\\n');\r\n  curLine += 1; curCol = 0;\r\n");
  // A key with no script equivalent becomes a comment, but it still ends the collected text; "a"
  // and "b" are therefore two inserts.
  EXPECT_EQ(Body({Key('A'), Char('a'), Key('B'), Char('b')}),
            "  // Key action: A\r\n  document.insert(curLine, curCol, \"a\");\r\n  curCol += 1;\r\n"
            "  // Key action: B\r\n  document.insert(curLine, curCol, \"b\");\r\n  curCol += 1;\r\n");
  EXPECT_EQ(Body({Command(28), Command(31, u"x")}), "  // Menu command: 28\r\n  // Menu command: 31\r\n");
  EXPECT_EQ(Body({Key('Z', 0, 1)}), "  // Key action: Z\r\n");
  // Ctrl+Home resets the line as well as the column, plain Home the column alone.
  EXPECT_EQ(Body({Key(36, 0, 1), Key(36)}), "  curLine = 0; curCol = 0;\r\n  curCol = 0;\r\n");
  // The word jump skips blanks to the left, then non-blanks. Shift adds no selection to the
  // generated lines.
  EXPECT_EQ(Body({Key(37, 1, 1)}),
            "  (() => {\r\n    const line = document.getLine(curLine) || '';\r\n    let p = curCol;\r\n"
            "    while (p > 0 && /\\s/.test(line[p - 1])) p--;\r\n    while (p > 0 && !/\\s/.test(line[p - 1])) p--;\r\n"
            "    curCol = p;\r\n  })();\r\n");
  // Delete leaves curCol alone, while Backspace moves it back by one and does nothing at column 0.
  EXPECT_EQ(Body({Key(46), Key(8)}),
            "  document.deleteRange(curLine, curCol, curLine, curCol + 1);\r\n  if (curCol > 0) {\r\n"
            "    document.deleteRange(curLine, curCol - 1, curLine, curCol);\r\n    curCol -= 1;\r\n  }\r\n");
}

TEST_F(MacroScript, LiteralsEscapeWhatWouldBreakThem) {
  EXPECT_EQ(ScriptStringLiteral(u"q\"b\\\r\n\t"), u"\"q\\\"b\\\\\\r\\n\\t\"");
  EXPECT_EQ(ScriptStringLiteral(u"\u0001\u2028\u2029\u0085"), u"\"\\u0001\\u2028\\u2029\\u0085\"");
  // A lone surrogate is escaped, but a proper pair is kept as it is.
  EXPECT_EQ(ScriptStringLiteral(u"\xD800x\U0001F600"), u"\"\\ud800x\U0001F600\"");
}

TEST_F(MacroScript, GeneratedScriptsRunOnTheSession) {
  // Typing with a quote, a backslash and U+2028, a line break, a word jump, Backspace and End.
  std::vector<MacroStep> steps;
  for (char16_t c : std::u16string(u"say \"a\\b\u2028\" ok")) steps.push_back(Char(c));
  steps.push_back(Key(13));
  for (char16_t c : std::u16string(u"one two")) steps.push_back(Char(c));
  // From column 7 of "one two" the jump lands on 4. Backspace removes the blank and leaves column
  // 3, End goes to 6, and '!' completes "onetwo!".
  steps.push_back(Key(37, 0, 1));  // back to "two"
  steps.push_back(Key(8));         // the blank before it
  steps.push_back(Key(35));
  steps.push_back(Char('!'));
  EXPECT_EQ(RunOnSession(MacroToScript(steps)), "say \"a\\b\xE2\x80\xA8\" ok\nonetwo!");
}

TEST_F(MacroScript, HelloWorldAcrossTwoLines) {
  StartMacroRecording();
  for (char c : std::string("Hello")) RecordMacroCharStep(c);
  RecordMacroKeyStep(13, 0, 0, 0);
  for (char c : std::string("World")) RecordMacroCharStep(c);
  StopMacroRecording();
  // Without an argument MacroToScript takes the steps just recorded.
  EXPECT_EQ(RunOnSession(MacroToScript()), "Hello\nWorld");
}

}  // namespace
