// Export Filtered Rows in a real window (offscreen): the requester's pattern gives the
// extension, the worker's events report to the tab, one export per tab, the XLSX limit counts
// the header, and the sanitization dialog gives back the rules and the salt as left.
#include "tabular/ui/export/csv_export_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/buffer/piece_table.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/background/worker_events.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "platform/ui/modal/ui_modal.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "tabular/export/csv_export_worker.h"
#include "tabular/grid/csv_column_layout.h"
#include "tabular/ui/export/export_sanitizer_dialog.h"
#include "tests/support/test_env.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

class CsvExportCommandTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_ = QuorvexTest::TestDir();
    Document_Core::G_DocumentHooks.setStatusText = [this](const std::u16string& t) { status_.push_back(t); };
    G_TableStateHooks.markExportJobCanceled = MarkCsvExportJobCanceled;
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      Ui::RequesterAnswer a;
      if (call.kind == Ui::Request_Message) {
        messages_.push_back(call.text);
        a.answer = Ui::Answer_Ok;
      } else if (call.kind == Ui::Request_SaveFile && !answer_.empty()) {
        patterns_ = call.patterns;
        a.texts = {Utf8ToUtf16(answer_)};
        a.index = patternIndex_;
      }
      return a;
    });
  }
  void TearDown() override {
    while (ReapFinishedWorkers() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Ui::SetRequesterHook(nullptr);
    Ui::SetModalIdleHook(nullptr);
    for (EditorSession* s : sessions_) DestroyEditorSession(s);
    Drain();
    G_WorkerEventHooks = WorkerEventHooks{};
    G_SessionHooks = SessionHooks{};
    G_TableStateHooks = TableStateHooks{};
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    std::filesystem::remove_all(dir_);
    UiTest::TearDown();
  }
  EditorSession* Table(const std::u16string& text) {
    EditorSession* s = CreateEditorSession(&tab_);
    Document_Core::InsertText(s->text, 0, text);
    TableModeOf(s).CsvTableMode = 1;
    TableModeOf(s).CsvGridView = 1;
    RebuildCsvVisibleColumns(s);
    sessions_.push_back(s);
    return s;
  }
  // Hands the worker's events to the handler until the tab's export has ended.
  void Finish(EditorSession* s) {
    for (int i = 0; i < 5000 && TableModeOf(s).CsvExportRunning; ++i) {
      Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Drain();
  }
  static void Drain() {
    WorkerEvent e;
    while (TakeHeadlessWorkerEvent(e)) HandleWorkerEvent(e);
  }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  TabContext tab_;
  std::vector<EditorSession*> sessions_;
  std::string dir_, answer_;
  int patternIndex_ = 0;
  std::u16string patterns_;
  std::vector<std::u16string> messages_, status_;
};

TEST_F(CsvExportCommandTest, TypedNameTakesTheChosenPatternsExtension) {
  EditorSession* s = Table(u"name,n\nx,1\ny,2\n");
  answer_ = dir_ + "/out";
  patternIndex_ = 2;  // JSON Lines
  ASSERT_EQ(StartCsvExportFiltered(s, 0), 1);
  EXPECT_EQ(status_.front(), u"CSV export: started.");
  EXPECT_EQ(TableModeOf(s).CsvExportRunning, 1);
  Finish(s);
  EXPECT_EQ(TableModeOf(s).CsvExportRunning, 0);
  EXPECT_EQ(TableModeOf(s).CsvRunningExportJob, nullptr);
  EXPECT_EQ(Read(dir_ + "/out.jsonl"), "{\"name\": \"x\", \"n\": \"1\"}\n{\"name\": \"y\", \"n\": \"2\"}\n");
  EXPECT_EQ(status_.back(),
            u"Exported 2 rows (jsonl) \u2192 out.jsonl [Ctrl+Shift+P \u2192 'CSV: Copy Last Export as CLI Command']");
  EXPECT_NE(patterns_.find(u"JSON Lines (*.jsonl;*.ndjson)|*.jsonl;*.ndjson"), std::u16string::npos);
  EXPECT_EQ(patterns_.substr(patterns_.size() - 15), u"All files (*)|*");
  EXPECT_TRUE(messages_.empty());

  // Cancelling the requester starts nothing and says nothing.
  answer_.clear();
  status_.clear();
  EXPECT_EQ(StartCsvExportFiltered(s, 0), 0);
  EXPECT_TRUE(status_.empty() && messages_.empty());
}

TEST_F(CsvExportCommandTest, OneExportPerTabAndClosingTheTabLeavesNoTarget) {
  EditorSession* s = Table(u"a\n1\n2");
  TableModeOf(s).CsvExportRunning = 1;  // as while a worker runs
  answer_ = dir_ + "/second.csv";
  EXPECT_EQ(StartCsvExportFiltered(s, 0), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], u"An export is already running for this tab.");
  TableModeOf(s).CsvExportRunning = 0;
  EXPECT_FALSE(std::filesystem::exists(answer_));

  // A tab closed while its export runs: the job is asked to stop and no target is left.
  std::u16string big = u"a,b\n";
  for (int i = 0; i < 200000; ++i) big += u"row,value\n";
  EditorSession* t = Table(big);
  answer_ = dir_ + "/closed.csv";
  ASSERT_EQ(StartCsvExportFiltered(t, 0), 1);
  sessions_.pop_back();
  DestroyEditorSession(t);
  while (ReapFinishedWorkers() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Drain();
  // Either the worker stopped in time or it had already written everything.
  if (std::filesystem::exists(answer_)) {
    EXPECT_EQ(std::filesystem::file_size(answer_), big.size());
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(entry.path().string().find(".qv_tmp"), std::string::npos);
}

TEST_F(CsvExportCommandTest, XlsxLimitCountsTheHeader) {
  std::u16string rows = u"h\n";
  for (int i = 0; i < 1048576; ++i) rows += u"1\n";
  EditorSession* s = Table(rows);  // a header and 1,048,576 data rows: one too many for a sheet
  answer_ = dir_ + "/big.xlsx";
  EXPECT_EQ(StartCsvExportFiltered(s, 0), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0],
            u"Excel XLSX format is limited to 1,048,576 rows per worksheet, a limit of Excel itself.\n"
            u"Please choose Parquet, CSV, or TSV for larger datasets.");
  EXPECT_EQ(TableModeOf(s).CsvExportRunning, 0);
  EXPECT_FALSE(std::filesystem::exists(answer_));
}

TEST_F(CsvExportCommandTest, SanitizationDialogGivesBackRulesAndTheSaltAsTyped) {
  EditorSession* s = Table(u"id,email,card_number,full_name\n1,a@b.c,4111111111111111,Ann Lee\n");
  struct Case {
    bool proceed;
    bool allNone;
    const char16_t* salt;
    int result;
    const char16_t* rules;
  } cases[] = {{true, false, u"my salt", 1, u"1:mask_email,2:mask_card,3:synthetic_name"},
               {true, true, u"", 1, u""},
               {false, false, u"x", 0, u"untouched"}};
  for (const Case& c : cases) {
    int step = 0;
    Ui::SetModalIdleHook([&](int window) {
      const ExportSanitizerDialogControls& g = ExportSanitizerDialogGadgets();
      if (window != g.window) return;
      const int row = step++;
      if (c.allNone && row < 4) {  // one row a turn: select it, choose "none"
        Ui::SetGadgetState(g.list, row);
        Ui::SetGadgetState(g.rule, 0);
        Ui::PostEvent(Ui::Ev_Gadget, g.window, g.rule, 0, Ui::TypeChange);
        return;
      }
      if (step > (c.allNone ? 5 : 1)) return;
      Ui::SetGadgetText(g.salt, c.salt);
      Ui::PostEvent(Ui::Ev_Gadget, g.window, c.proceed ? g.proceed : g.cancel, 0);
    });
    ExportSanitizerChoice choice{u"untouched", u"untouched"};
    EXPECT_EQ(ExportSanitizerRulesDialog(s, choice), c.result);
    EXPECT_EQ(choice.rules, c.rules);
    if (c.result) {
      EXPECT_EQ(choice.salt, c.salt);
    }
  }
}

}  // namespace
