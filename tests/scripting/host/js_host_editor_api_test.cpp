// The editor script API over a fake QVCallbackTable: what each member hands the host, what it
// makes of the answer, and its errors.
#include <gtest/gtest.h>

#include <optional>

#include "scripting/host/js_host.h"
#include "scripting/host/js_host_tables.h"
#include "tests/scripting/host/fake_hosts.h"

namespace {

using JsHostEditorApiTest = EditorContextTest;

// The rows read as script, the host's text answer, its numeric answer, the expected text and the
// expected call record. The record shows what crossed to the host: 2.9 arrives as 2, 'x' as 0, a
// missing text as "undefined" and null as "null". Line -1 is passed on as it stands, and the
// RangeError is made from the host's null answer. An argument whose conversion throws ends the
// call before the host is reached, so its last column is empty although "x" stood ready.
TEST_F(JsHostEditorApiTest, DocumentMembers) {
  // For the mutating members zero means success and any other number a blocked edit; the row with
  // 7 keeps the test from being one for exactly 1. A null text has a meaning per member: an empty
  // string for getText, "UTF-8" for getEncoding, "CRLF" for getLineEnding, an exception for
  // getLine.
  const ApiCase cases[] = {
      {"document.getLine(-1)", std::nullopt, 0, "RangeError: Line index -1 out of bounds", "getLine(-1)"},
      {"document.getLine(2.9)", "third", 0, "third", "getLine(2)"},
      {"document.getLine('x')", "first", 0, "first", "getLine(0)"},
      {"document.getText()", std::nullopt, 0, "", "getText()"},
      {"document.getText()", "a\nb", 0, "a\nb", "getText()"},
      {"document.insert(0, 0)", std::nullopt, 0, "undefined", "insert(0,0,undefined)"},
      {"document.insert(1, 2, 'é')", std::nullopt, 1,
       "TypeError: EditorMutationError: Insert blocked (session read-only or filtered)", "insert(1,2,é)"},
      {"document.deleteRange(1, 2, 3, 4)", std::nullopt, 0, "undefined", "deleteRange(1,2,3,4)"},
      {"document.deleteRange(1, 2, 3, 4)", std::nullopt, 1,
       "TypeError: EditorMutationError: Delete blocked (session read-only or filtered)", "deleteRange(1,2,3,4)"},
      {"document.replaceRange(0, 0, 0, 1, null)", std::nullopt, 0, "undefined", "replaceRange(0,0,0,1,null)"},
      {"document.replaceRange(0, 0, 0, 1, 'x')", std::nullopt, 7,
       "TypeError: EditorMutationError: Replace blocked (session read-only or filtered)", "replaceRange(0,0,0,1,x)"},
      {"document.getEncoding()", std::nullopt, 0, "UTF-8", "getEncoding()"},
      {"document.getEncoding()", "UTF-16 LE", 0, "UTF-16 LE", "getEncoding()"},
      {"document.getLineEnding()", std::nullopt, 0, "CRLF", "getLineEnding()"},
      {"document.setEncoding('cp1251')", std::nullopt, 1,
       "TypeError: EditorMutationError: setEncoding blocked (session read-only or filtered)", "setEncoding(cp1251)"},
      {"document.setLineEnding('LF')", std::nullopt, 1,
       "TypeError: EditorMutationError: setLineEnding blocked (session read-only or filtered)", "setLineEnding(LF)"},
      {"document.getLine({ valueOf() { throw new Error('conv'); } })", "x", 0, "Error: conv", ""},
      {"[document.replaceRange.length, document.insert.length, document.getText.length].join()", std::nullopt, 0,
       "5,3,0", ""},
  };
  RunCases(cases, sizeof cases / sizeof cases[0]);
  // The count must pass through at more than 32 bits: cut to 32, 5000000000 would come out as
  // 705032704. Comparing with === inside the script also requires a plain number, since neither a
  // string nor a BigInt would be equal.
  host.number = 5000000000LL;
  EXPECT_EQ(Eval(context, "document.getLineCount() === 5000000000"), "true");
}

TEST_F(JsHostEditorApiTest, SelectionMembers) {
  // Four different values, so that two swapped fields cannot go unnoticed. The rectangle flag is a
  // number on the host's side and has to become a real boolean in the script's object.
  host.selection[0] = 1;
  host.selection[1] = 2;
  host.selection[2] = 3;
  host.selection[3] = 4;
  host.selectionIsRect = 1;
  EXPECT_EQ(Eval(context, "JSON.stringify(selection.getRange())"),
            R"({"startLine":1,"startCol":2,"endLine":3,"endCol":4,"isRect":true})");
  // setRange is lenient where getLine is not: missing arguments become 0, and a valueOf that
  // throws also counts as 0 while the later arguments still arrive, giving setRange(1,0,5,6). A
  // script sees undefined and no exception.
  const ApiCase cases[] = {
      {"selection.setRange(3)", std::nullopt, 0, "undefined", "setRange(3,0,0,0)"},
      {"selection.setRange(1, { valueOf() { throw 1; } }, 5, 6)", std::nullopt, 0, "undefined", "setRange(1,0,5,6)"},
      {"selection.getSelectedText()", std::nullopt, 0, "", "getSelectedText()"},
  };
  RunCases(cases, sizeof cases / sizeof cases[0]);
}

// A host answering a block in the ASCII answer buffer: the string is its text up to its first NUL,
// as for any text answer, and a buffer asked for but never answered leaves the next answer alone.
TEST_F(JsHostEditorApiTest, TheAsciiAnswerBufferBecomesTheString) {
  // Both variables are static so that the lambda can use them without a capture; a lambda with
  // captures would not convert to the plain function pointer that the table slot takes.
  static std::string g_block;
  static bool g_answerBuffer = true;
  table.selectionGetText = [](void*) -> const char* {
    // The size asked for is that of the text alone, and std::string::copy writes no terminator, so
    // the end of the string has to come from the buffer itself.
    char* buffer = JsHostAsciiAnswerBuffer(g_block.size());
    if (!buffer) return nullptr;
    g_block.copy(buffer, g_block.size());
    return g_answerBuffer ? buffer : "other";
  };
  struct Case {
    const char* head;  // then `repeat` times 'a', then the tail
    // headBytes is given apart from the text because the head may hold a NUL, which strlen would
    // take for its end: "cut\0" counts as 4 bytes.
    size_t headBytes, repeat;
    const char* tail;
    bool answerBuffer;
    const char* script;
    const char* result;
  };
  // The first row gives 200000 + 5 = 200005 characters, and its tail shows that the end of a long
  // block arrives intact. In the second, 100004 bytes are written but the NUL at index 3 leaves
  // "cut". The fourth asks for 70000 bytes and then answers with another pointer, and the fifth
  // asks twice within one evaluation, so the state left by one request must not leak into the
  // next.
  const Case cases[] = {
      {"", 0, 200000, "\r\nend", true, "const t = selection.getSelectedText(); [t.length, t.slice(-5)].join()",
       "200005,\r\nend"},
      {"cut\0", 4, 100000, "", true, "selection.getSelectedText()", "cut"},
      {"", 0, 0, "", true, "selection.getSelectedText().length", "0"},
      {"", 0, 70000, "", false, "selection.getSelectedText()", "other"},
      {"twice", 5, 0, "", true, "selection.getSelectedText() + selection.getSelectedText()", "twicetwice"},
  };
  for (const Case& c : cases) {
    // Assigning with a byte count keeps the embedded NUL of "cut\0"; assigning the bare pointer
    // would drop it and the case would no longer test anything.
    g_block.assign(c.head, c.headBytes);
    g_block.append(c.repeat, 'a');
    g_block += c.tail;
    g_answerBuffer = c.answerBuffer;
    EXPECT_EQ(Eval(context, c.script), c.result) << c.script;
  }
}

TEST_F(JsHostEditorApiTest, CsvMembers) {
  // For query, a null or empty answer becomes an empty array, for profile and diff an empty
  // object; any other text goes through JSON.parse, whose SyntaxError reaches the script. On the
  // way in, profile sends {} for null and also for an object that cannot be serialised, such as
  // one holding 1n. profileColumn wraps its argument as a string, so 2 is sent as "2" and a quote
  // is escaped.
  const ApiCase cases[] = {
      {"csv.getCell(2, -1)", std::nullopt, 0, "RangeError: CSV coordinates (2, -1) out of range", "getCell(2,-1)"},
      {"csv.getCell(0, 1)", "b", 0, "b", "getCell(0,1)"},
      {"csv.setCell(1, 1, 'Q')", std::nullopt, 0, "undefined", "setCell(1,1,Q)"},
      {"csv.setCell(1, 3, 'Q')", std::nullopt, 1, "TypeError: EditorMutationError: CSV cell editing failed or blocked.",
       "setCell(1,3,Q)"},
      {"JSON.stringify(csv.query('select 1'))", std::nullopt, 0, "[]", "query(select 1)"},
      {"JSON.stringify(csv.query('select 1'))", "", 0, "[]", "query(select 1)"},
      {"JSON.stringify(csv.query('q'))", R"([{"a":1}])", 0, R"([{"a":1}])", "query(q)"},
      {"csv.query('q')", "not json", 0, "SyntaxError: JSON.parse: unexpected keyword at line 1 column 1 of the JSON data",
       "query(q)"},
      {"JSON.stringify(csv.profile())", std::nullopt, 0, "{}", "profile({})"},
      {"JSON.stringify(csv.profile(null))", "", 0, "{}", "profile({})"},
      {"JSON.stringify(csv.profile({ columns: ['a'] }))", R"({"ok":true})", 0, R"({"ok":true})",
       R"(profile({"columns":["a"]}))"},
      {"JSON.stringify(csv.profile({ x: 1n }))", std::nullopt, 0, "{}", "profile({})"},
      {"csv.profileColumn()", std::nullopt, 0, "TypeError: csv.profileColumn requires column name or index", ""},
      {"JSON.stringify(csv.profileColumn(2))", std::nullopt, 0, "{}", R"(profile({"column":"2"}))"},
      {"JSON.stringify(csv.profileColumn('a\"b'))", std::nullopt, 0, "{}", R"(profile({"column":"a\"b"}))"},
      {"JSON.stringify(csv.diff({ left: 'a.csv' }))", std::nullopt, 0, "{}", R"(diff({"left":"a.csv"}))"},
  };
  RunCases(cases, sizeof cases / sizeof cases[0]);

  // The number now serves as the column count and the missing text as each name: three columns
  // without names give three empty strings, not a shorter list or an exception.
  host.number = 3;
  host.text = std::nullopt;
  EXPECT_EQ(Eval(context, "JSON.stringify(csv.getColumnNames())"), R"(["","",""])");
  host.number = 0;
  EXPECT_EQ(Eval(context, "csv.getColumnNames().length"), "0");
  EXPECT_EQ(Eval(context, "csv.isFilterActive()"), "false");

  // A filtered grid refuses before any argument is converted.
  host.filterActive = 1;
  // The isFilterActive() call just above left the very record that is expected below, so without
  // clearing, the check could pass on a stale entry.
  host.calls.clear();
  // The row argument has a side effect in its valueOf, so "touched" tells whether conversion took
  // place. It must still be false when the error is caught.
  EXPECT_EQ(Eval(context, "var touched = false; try { csv.setCell({ valueOf() { touched = true; return 0; } }, 0, 'v'); }"
                          "catch (e) { String(e) + ' ' + touched }"),
            "TypeError: EditorMutationError: CSV cell editing is blocked when a filter is active. false");
  // The filter query being the last record shows that no setCell followed it.
  EXPECT_EQ(host.lastCall(), "isFilterActive()");
  EXPECT_EQ(Eval(context, "csv.isFilterActive()"), "true");
}

TEST_F(JsHostEditorApiTest, LogAppFsPluginAndDebugMembers) {
  // The host receives title first and body second, the reverse of the script's order:
  // showMessage('Body', 'Title') is recorded as showMessage(Title,Body), and a single argument is
  // the body under the title "Message". Unlike csv.profile, generateReport lets an exception from
  // serialising its options through, and without options it sends "undefined", not {}. fs.readFile
  // fails as unbound even with a text answer ready.
  const ApiCase cases[] = {
      {"JSON.stringify(log.generateReport())", std::nullopt, 0, "{}", "generateReport(undefined)"},
      {"log.generateReport({ toJSON() { throw new Error('no'); } })", std::nullopt, 0, "Error: no", ""},
      {"app.logReport === log.generateReport && app.profileData === csv.profile && app.diffTables === csv.diff",
       std::nullopt, 0, "true", ""},
      {"app.setStatus('Working')", std::nullopt, 0, "undefined", "setStatus(Working)"},
      {"app.showMessage('Hello')", std::nullopt, 0, "undefined", "showMessage(Message,Hello)"},
      {"app.showMessage('Body', 'Title')", std::nullopt, 0, "undefined", "showMessage(Title,Body)"},
      {"app.confirm()", std::nullopt, 0, "false", "confirm(Confirm,)"},
      {"app.confirm('Sure?')", std::nullopt, 1, "true", "confirm(Confirm,Sure?)"},
      {"JSON.stringify(app.getActiveTab())", R"({"id":3,"title":"","isDirty":0})", 0, R"({"id":3,"title":"","isDirty":0})",
       "getActiveTab()"},
      {"JSON.stringify(app.batchConvert({ files: [] }))", std::nullopt, 0, "[]", R"(batchConvert({"files":[]}))"},
      {"JSON.stringify(app.exportProjection())", std::nullopt, 0, "{}", "exportProjection(undefined)"},
      {"JSON.stringify(app.splitFile({}))", std::nullopt, 0, "{}", "splitFile({})"},
      {"JSON.stringify(app.mergeFiles({}))", std::nullopt, 0, "{}", "mergeFiles({})"},
      {"fs.readFile('/etc/passwd')", "secret", 0, "InternalError: Unbound host", ""},
      {"plugin.registerHighlightRule()", std::nullopt, 0, "TypeError: plugin.registerHighlightRule requires an options object",
       ""},
      {"plugin.registerHighlightRule({ pattern: 'ERR' })", std::nullopt, 0, "true",
       R"(registerHighlightRule({"pattern":"ERR"}))"},
      {"plugin.registerHighlightRule({ pattern: 'ERR' })", std::nullopt, 1,
       "TypeError: PluginRegistrationError: Failed to register highlight rule", R"(registerHighlightRule({"pattern":"ERR"}))"},
      {"dbb_debug.step('x')", std::nullopt, 0, "0", ""},
  };
  RunCases(cases, sizeof cases / sizeof cases[0]);
  host.number = 7;
  EXPECT_EQ(Eval(context, "log.getSeverityCount('ERROR')"), "7");
  EXPECT_EQ(host.lastCall(), "getSeverityCount(ERROR)");
  // An options object reaches the host as its JSON text; anything else as a level name.
  const struct {
    const char* call;
    const char* received;
  } levels[] = {{"log.getSeverityCount({ wholeWords: ['ERROR', 'FATAL'] })", R"(getSeverityCount({"wholeWords":["ERROR","FATAL"]}))"},
                {"log.getSeverityCount(['ERROR', 'FATAL'])", "getSeverityCount(ERROR,FATAL)"},
                {"log.getSeverityCount(new String('WARN'))", "getSeverityCount(WARN)"},
                {"log.getSeverityCount(() => 1)", "getSeverityCount(() => 1)"},
                {"log.getSeverityCount()", "getSeverityCount(undefined)"}};
  // Arrays, String objects and functions are objects too, yet they take the level-name path and
  // are turned into strings: ['ERROR', 'FATAL'] arrives as ERROR,FATAL, and the arrow function as
  // its source text.
  for (const auto& c : levels) {
    EXPECT_EQ(Eval(context, c.call), "7") << c.call;
    EXPECT_EQ(host.lastCall(), c.received) << c.call;
  }
}

TEST_F(JsHostEditorApiTest, EmptySlotsThrowUnboundOrAnswerTheirFallback) {
  // The braces set every slot to null. The table itself exists, so the context can be created; a
  // missing slot shows only when a member needs it.
  QVCallbackTable empty = {};
  JsHostContext* bare = JsHostCreateEditorContext(&host, &empty);
  ASSERT_NE(bare, nullptr);
  const char* unbound[] = {
      "document.getLineCount()", "document.getLine(0)", "document.insert(0, 0, 'x')", "selection.getRange()",
      "selection.getSelectedText()", "csv.getColumnNames()", "csv.setCell(0, 0, 'x')", "csv.query('q')",
      "log.getSeverityCount('INFO')", "app.showMessage('m')", "app.confirm('c')", "fs.readFile('p')",
      "plugin.registerHighlightRule({})", "plugin.registerExporter({ serializeRow() { return ''; } })",
  };
  for (const char* script : unbound) EXPECT_EQ(Eval(bare, script), "InternalError: Unbound host") << script;
  // These members answer as if the host had nothing to say. profileColumn() without an argument
  // gives {} here, though it throws a TypeError when the slot is filled, so the slot is looked at
  // before the argument.
  const std::pair<const char*, const char*> quiet[] = {
      {"selection.setRange(1, 2, 3, 4)", "undefined"},
      {"csv.isFilterActive()", "false"},
      {"JSON.stringify(csv.profile({}))", "{}"},
      {"JSON.stringify(csv.profileColumn())", "{}"},
      {"JSON.stringify(csv.diff())", "{}"},
      {"JSON.stringify(log.generateReport({}))", "{}"},
      {"app.setStatus('s')", "undefined"},
      {"JSON.stringify(app.getActiveTab())", "{}"},
      {"JSON.stringify(app.batchConvert({}))", "[]"},
      {"JSON.stringify(app.mergeFiles({}))", "{}"},
      {"dbb_debug.step()", "0"},
  };
  for (const auto& q : quiet) EXPECT_EQ(Eval(bare, q.first), q.second) << q.first;
  // Every one is an ordinary exception a script can catch.
  EXPECT_EQ(Eval(bare, "try { document.getText(); } catch (e) { e instanceof InternalError }"), "true");
  JsHostDestroyContext(bare);
  // The context was given the fixture's host as its handle, so an empty list shows that none of
  // the scripts above reached it.
  EXPECT_TRUE(host.calls.empty());
}

// The handle may be null while the table may not: the context is created, its calls still run
// through the slots, and the null is handed back unchanged by JsHostGetHostHandle.
TEST_F(JsHostEditorApiTest, PluginContextPassesANullHostHandle) {
  JsHostContext* plugin = JsHostCreateEditorContext(nullptr, &table);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(Eval(plugin, "document.getLineCount()"), "0");
  EXPECT_EQ(JsHostGetHostHandle(plugin), nullptr);
  JsHostDestroyContext(plugin);
  EXPECT_TRUE(host.calls.empty());  // the call went to the null-host record, not to this host
}

}  // namespace
