// Cases 10 and 11 of the scripting validation suite: without the script host's cell procedures
// the sub-cases that need them say so and the others pass; with the host, every sub-case passes.
#include "selfcheck/sqlbar/sql_projection_cases.h"

#include <gtest/gtest.h>

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "sql/filter/inplace_sql_filter.h"
#include "scripting/callback_table.h"
#include "scripting/editor_host/editor_host.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/rows/csv_projections.h"

namespace {

// Runs the view mapping case and the undo and redo case on one editor session per test, first
// without the script host's cell procedures and then with them. SetUp wires the row map slots and
// empties the callback table, and a test that wants the cell procedures fills it through
// UseCellHost before calling Run. Run collects the console lines and returns the report. TearDown
// destroys the session while the slots are still wired, then resets them.
class SqlProjectionCases : public ::testing::Test {
 protected:
  void SetUp() override {
    G_InPlaceSqlViewSlots.clearRowMap = DropCsvRowMap;
    G_InPlaceSqlViewSlots.rowsChanged = [](EditorSession* s) { ResetCsvGridState(s, 1); };
    savedTable_ = G_QVCallbackTable;
    // The table starts empty, so the cell edits count as missing until a test fills it, whatever
    // an earlier test left there.
    G_QVCallbackTable = QVCallbackTable{};
    session_ = CreateEditorSession(&tab_);
  }
  void TearDown() override {
    DestroyEditorSession(session_);
    G_InPlaceSqlViewSlots = InPlaceSqlViewSlots{};
    G_QVCallbackTable = savedTable_;
  }
  static void UseCellHost() { FillEditorHostCallbacks(G_QVCallbackTable); }
  // The console text starts afresh on each call, but allPassed_ is carried over: after two cases
  // it still tells whether either of them lowered it.
  std::string Run(void (*run)(EditorSession*, const std::function<void(const std::string&)>&, std::string*, int64_t*)) {
    console_.clear();
    std::string report;
    run(session_, [this](const std::string& line) { console_ += line + "\n"; }, &report, &allPassed_);
    return report;
  }

  QVCallbackTable savedTable_{};
  TabContext tab_;
  EditorSession* session_ = nullptr;
  std::string console_;
  int64_t allPassed_ = 1;
};

TEST_F(SqlProjectionCases, WithoutTheHostTheFilterSubCasesStillRun) {
  const std::string report = Run(RunSqlViewDocMappingCase);
  EXPECT_EQ(report,
            "  sub_10_a=PASS\r\n  sub_10_b=not built: script cell edits\r\n  sub_10_c=not built: script cell edits\r\n"
            "  sub_10_d=not built: script cell edits\r\n  sub_10_e=PASS\r\n  sub_10_f=PASS\r\n  sub_10_g=PASS\r\n"
            "  sub_10_h=PASS\r\n  sub_10_i=PASS\r\n  sub_10_j=PASS\r\ncase_10_view_doc_mapping=PASS\r\n")
      << console_;
  // With its first sub-case unable to run, the case reports itself as not built and lists no
  // further sub-cases.
  EXPECT_EQ(Run(RunSqlUndoRedoProjectionsCase), "  sub_11_a=not built: script cell edits\r\n"
                                                "case_11_undo_redo_projections=not built: script cell edits\r\n");
  // A sub-case that is not built does not lower the flag; only the report text shows that it did
  // not run.
  EXPECT_EQ(allPassed_, 1);
  EXPECT_EQ(InPlaceSqlRowMapActive(session_), 0);
}

TEST_F(SqlProjectionCases, WithTheHostEverySubCasePasses) {
  UseCellHost();
  const std::string ten = Run(RunSqlViewDocMappingCase);
  EXPECT_NE(ten.find("  sub_10_d=PASS\r\n"), std::string::npos) << console_;
  EXPECT_NE(ten.find("case_10_view_doc_mapping=PASS\r\n"), std::string::npos) << console_;
  // Runs on the same session as the mapping case, so it meets whatever text that case left.
  const std::string eleven = Run(RunSqlUndoRedoProjectionsCase);
  EXPECT_NE(eleven.find("  sub_11_e=PASS (50 redos restored all mutations)\r\n"), std::string::npos) << console_;
  EXPECT_NE(eleven.find("case_11_undo_redo_projections=PASS\r\n"), std::string::npos) << console_;
  EXPECT_EQ(allPassed_, 1);
  // Reads the document itself, so the redone edit is proved by the text and not just by the
  // report.
  EXPECT_NE(GetSessionLine(session_, 21).find(u"ModPhase1_1"), std::u16string::npos);
}

}  // namespace
