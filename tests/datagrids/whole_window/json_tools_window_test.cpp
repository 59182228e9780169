// The JSON tools in the real main window: a .jsonl file opens as a read-only grid whose cells
// come from the model, Ctrl+Shift+J leaves it and comes back, a .json array of objects toggles
// into its grid, Ctrl+J on a log line opens the formatted JSON in a new tab, and the core
// suite's JSON and NDJSON grid cases pass on a session of the window. With QUORVEX_SHOT_DIR set
// the grid is saved there as ndjson_grid.png. The grids show a number as written whatever the
// user's locale: a child run under a locale whose decimal point is a comma.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/document/io/document_open.h"
#include "core/text/text_utf.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "selfcheck/core/json_grid_cases.h"
#include "shell/bars/status_messages.h"
#include "shell/window/control_numbers.h"
#include "tabular/fields/csv_cells.h"
#include "tests/support/command_output.h"
#include "tests/support/test_env.h"
#include "tests/support/window/editor_child_run.h"
#include "tests/support/window/main_window_fixture.h"
#include "tabular/state/table_state.h"

namespace {

namespace fs = std::filesystem;

class JsonToolsWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    dir_ = fs::path(testing::TempDir()) / "json_tools_window";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    fs::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  fs::path dir_;
};

TEST_F(JsonToolsWindow, AJsonLinesFileOpensAsAReadOnlyGrid) {
  EditorSession* s = Open(Write("events.jsonl",
                                "{\"id\":1,\"user\":{\"name\":\"ann\"},\"ms\":12.5}\n"
                                "{\"id\":2,\"user\":{\"name\":\"bob\"},\"ms\":8}\n"
                                "not an object\n"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(TableModeOf(s).NdjsonGridMode, 1);
  EXPECT_EQ(TableModeOf(s).CsvTableMode, 1);
  EXPECT_EQ(s->source.readOnlyReason, u"NDJSON Grid Mode is Read-Only.");
  EXPECT_EQ(GetCsvCellText(s, 0, 1), u"user.name");
  EXPECT_EQ(GetCsvCellText(s, 2, 1), u"bob");
  EXPECT_EQ(GetCsvCellText(s, 3, 0), u"not an object");
  if (const char* shots = std::getenv("QUORVEX_SHOT_DIR")) {
    const int window = Ui::GrabWindowImage(1, Ui::Any);
    Ui::SaveImagePng(window, Utf8ToUtf16(std::string(shots) + "/ndjson_grid.png"));
    Ui::FreeImage(window);
  }
  Key(Ui::KeyCtrl | Ui::KeyShift | (Ui::VK_A + 9));  // Ctrl+Shift+J: the text
  EXPECT_EQ(TableModeOf(s).NdjsonGridMode, 0);
  EXPECT_EQ(TableModeOf(s).ndjsonModel, nullptr);
  Key(Ui::KeyCtrl | Ui::KeyShift | (Ui::VK_A + 9));  // and the grid again
  EXPECT_EQ(TableModeOf(s).NdjsonGridMode, 1);
}

TEST_F(JsonToolsWindow, AJsonArrayTogglesIntoItsGrid) {
  EditorSession* s = Open(Write("people.json", "[{\"name\":\"ann\",\"age\":31},{\"name\":\"bob\",\"city\":\"Oslo\"}]"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(TableModeOf(s).JsonGridMode, 0);
  Key(Ui::KeyCtrl | Ui::KeyShift | (Ui::VK_A + 9));
  ASSERT_EQ(TableModeOf(s).JsonGridMode, 1);
  EXPECT_EQ(s->source.readOnlyReason, u"JSON Grid Mode is Read-Only.");
  EXPECT_EQ(GetCsvCellText(s, 0, 2), u"city");
  EXPECT_EQ(GetCsvCellText(s, 2, 2), u"Oslo");
  Key(Ui::KeyCtrl | Ui::KeyShift | (Ui::VK_A + 9));
  EXPECT_EQ(TableModeOf(s).JsonGridMode, 0);
  EXPECT_EQ(s->source.readOnly, 0);
}

// Copying every row of a record grid (Ctrl+Home, Shift+Down to the last row, Shift+End, Ctrl+C)
// gives the table Python's json and csv modules make of the file, and the status line sums the
// numbers of the rows selected: the last record too, whether the grid's rows are the document's
// lines or not.
TEST_F(JsonToolsWindow, CopyingTheWholeGridCopiesEveryRecord) {
  const struct {
    const char* name;
    const char* text;
    bool toggle;  // a .json array enters its grid by Ctrl+Shift+J
  } files[] = {
      {"array.json", "[\n {\"id\": 1, \"v\": \"a,b\"},\n {\"id\": 2, \"v\": \"say \\\"hi\\\"\"},\n {\"id\": 3, \"w\": \"x\"}\n]\n",
       true},
      {"events.jsonl", "{\"id\": 1, \"v\": \"a\"}\n{\"id\": 2, \"v\": \"b\"}\n{\"id\": 3, \"v\": \"c\"}", false},
      {"ended.jsonl", "{\"id\": 1, \"v\": \"a\"}\r\n{\"id\": 2, \"w\": \"b\"}\r\n", false},
  };
  // The table of a file: the member names in the order they first come, then one row a record.
  constexpr char kTable[] = R"PY(import csv, io, json, sys
text = open(sys.argv[1], encoding="utf-8").read()
records = json.loads(text) if sys.argv[1].endswith(".json") else [json.loads(l) for l in text.splitlines() if l]
names = []
for r in records:
    names += [k for k in r if k not in names]
out = io.StringIO()
csv.writer(out, lineterminator=sys.argv[2].encode().decode("unicode_escape")).writerows(
    [names] + [[str(r.get(n, "")) for n in names] for r in records])
if len(sys.argv) > 3:  # what the status line says of the whole grid selected
    sys.stdout.write("Selected: %d rows | Sum: %d |" % (len(records) + 1, sum(v for r in records for v in r.values()
                                                                              if isinstance(v, int))))
else:
    sys.stdout.write(out.getvalue()[:-len(sys.argv[2].encode().decode("unicode_escape"))])
)PY";
  const std::string script = Write("table.py", kTable);
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    EditorSession* s = Open(Write(f.name, f.text));
    ASSERT_NE(s, nullptr);
    if (f.toggle) Key(Ui::KeyCtrl | Ui::KeyShift | (Ui::VK_A + 9));
    ASSERT_EQ(TableModeOf(s).CsvTableMode, 1);
    Key(Ui::KeyCtrl | Ui::VK_Home);
    for (int i = 0; i < 5; ++i) Key(Ui::KeyShift | Ui::VK_Down);  // past the last row: it stays there
    Key(Ui::KeyShift | Ui::VK_End);
    Ui::ClearClipboard();
    Key(Ui::KeyCtrl | 'C');
    const std::string newline = std::string(f.text).find('\r') != std::string::npos ? "\\r\\n" : "\\n";
    const std::string want = QuorvexTest::CommandOutput("python3 '" + script + "' '" + (dir_ / f.name).string() +
                                                        "' '" + newline + "' 2>&1");
    EXPECT_EQ(Utf16ToUtf8(Ui::GetClipboardText()), want);
    if (f.toggle) continue;  // the JSON array grid shows no sums
    ClearStatusMessage();  // the status line then shows its own text
    Pump();
    const std::string sums = QuorvexTest::CommandOutput("python3 '" + script + "' '" + (dir_ / f.name).string() +
                                                        "' '" + newline + "' stats 2>&1");
    EXPECT_NE(Utf16ToUtf8(Ui::GetGadgetText(Gadget_StatusBar)).find(sums), std::string::npos)
        << Utf16ToUtf8(Ui::GetGadgetText(Gadget_StatusBar)) << " / " << sums;
  }
}

TEST_F(JsonToolsWindow, CtrlJOnALogLineOpensTheFormattedJson) {
  EditorSession* s = Session(u"2024-05-12 [ERROR] {\"user_id\":402,\"payload\":{\"x\":1}} tail", 0);
  const size_t before = G_SessionList.size();
  Key(Ui::KeyCtrl | (Ui::VK_A + 9));  // Ctrl+J
  ASSERT_EQ(G_SessionList.size(), before + 1);
  EditorSession* preview = tab_.activeSession;
  ASSERT_NE(preview, s);
  EXPECT_EQ(Document_Core::GetText(preview->text, 0, Document_Core::GetLength(preview->text)),
            u"{\n  \"user_id\": 402,\n  \"payload\": {\n    \"x\": 1\n  }\n}");
  EXPECT_EQ(preview->stamp.modified, 0);
  EXPECT_EQ(preview->language.CurrentHostGrammarID, 3);  // JSON highlighting
  EXPECT_EQ(Document_Core::GetText(s->text, 0, 11), u"2024-05-12 ");  // the source is untouched
}

TEST_F(JsonToolsWindow, TheCoreSuitesGridCasesPass) {
  EditorSession* s = Session(u"", 0);
  EXPECT_EQ(RunJsonGridCoreCases(s, dir_.string()), "");
}

// Run by ShowsNumbersAsWrittenUnderACommaLocale, in a process whose locale (taken by the toolkit
// when the window opens) writes "1,5".
TEST_F(JsonToolsWindow, CommaLocaleChild) {
  if (!std::getenv("QUORVEX_COMMA_LOCALE_CHILD")) GTEST_SKIP() << "run by ShowsNumbersAsWrittenUnderACommaLocale";
  EditorSession* lines = Open(Write("prices.jsonl",
                                    "{\"id\":1,\"price\":1.5}\r\n{\"id\":2,\"price\":22.25}\r\n"
                                    "{\"id\":3,\"price\":-0.5e3}\r\n{\"id\":4,\"price\":0.1234567890123456789}\r\n"));
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(TableModeOf(lines).NdjsonGridMode, 1);
  EXPECT_EQ(GetCsvCellText(lines, 1, 1), u"1.5");
  EXPECT_EQ(GetCsvCellText(lines, 2, 1), u"22.25");
  EXPECT_EQ(GetCsvCellText(lines, 3, 1), u"-500");
  EXPECT_EQ(GetCsvCellText(lines, 4, 1), u"0.123456789012346");  // past 15 digits: the C library reads it
  EditorSession* array = Open(Write("prices.json", "[{\"id\":1,\"price\":1.5},{\"id\":2,\"price\":-2.75e1}]"));
  ASSERT_NE(array, nullptr);
  Key(Ui::KeyCtrl | Ui::KeyShift | (Ui::VK_A + 9));
  ASSERT_EQ(TableModeOf(array).JsonGridMode, 1);
  EXPECT_EQ(GetCsvCellText(array, 1, 1), u"1.5");
  EXPECT_EQ(GetCsvCellText(array, 2, 1), u"-27.5");
}

TEST(JsonToolsLocale, ShowsNumbersAsWrittenUnderACommaLocale) {
  if (std::getenv("QUORVEX_COMMA_LOCALE_CHILD")) GTEST_SKIP() << "the child run";
  // A locale of our own, so the test does not depend on which locales the machine has built.
  const std::string locales = QuorvexTest::TestDir();
  const std::string build = "localedef -i de_DE -f UTF-8 " + locales + "/de_DE.UTF-8 >/dev/null 2>&1";
  ASSERT_EQ(std::system(build.c_str()), 0) << "localedef and the de_DE locale source are needed";
  const pid_t child = QuorvexTest::StartChildTest(
      "JsonToolsWindow.CommaLocaleChild",
      {{"QUORVEX_COMMA_LOCALE_CHILD", "1"}, {"LOCPATH", locales}, {"LC_ALL", "de_DE.UTF-8"}, {"LANG", "de_DE.UTF-8"}});
  ASSERT_GT(child, 0);
  EXPECT_EQ(QuorvexTest::WaitForChildTest(child), 0) << "the child's grids showed other numbers (its output is above)";
}

}  // namespace
