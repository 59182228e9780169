// Cases 10 and 11 of the scripting validation suite: without the script host's cell edits the
// sub-cases that need them say so and the others pass; with a host that rewrites one field per
// undo record, every sub-case passes.
#include "selfcheck/sqlbar/sql_projection_cases.h"

#include <gtest/gtest.h>

#include "core/buffer/piece_table.h"
#include "core/buffer/undo_history.h"
#include "core/document/editor_session.h"
#include "core/work/background_op.h"
#include "core/text/text_utf.h"
#include "logtools/sqlfilter/inplace_sql_filter.h"
#include "tabular/csv_fields.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/rows/csv_projections.h"

namespace {

class SqlProjectionCases : public ::testing::Test {
 protected:
  void SetUp() override {
    G_InPlaceSqlViewSlots.clearRowMap = ClearCsvRowMap;
    G_InPlaceSqlViewSlots.rowsChanged = [](EditorSession* s) { ResetCsvGridState(s, 1); };
    session_ = CreateEditorSession(&tab_);
  }
  void TearDown() override {
    DestroyEditorSession(session_);
    G_InPlaceSqlViewSlots = InPlaceSqlViewSlots{};
    G_SqlCheckCellSlots = SqlCheckCellSlots{};
  }
  // The cell procedures as the script host has them: one field rewritten, one undo record.
  static void UseCellHost() {
    G_SqlCheckCellSlots.setCell = [](EditorSession* s, int64_t row, int64_t column, const std::string& v) {
      const std::u16string line = GetSessionLine(s, row);
      const int64_t start = Document_Core::GetLineStart(s->text, row);
      Document_Core::BreakTypingRun(s->text);
      Document_Core::ReplaceRange(s->text, start, int64_t(line.size()),
                                  CsvReplaceFieldInLine(line, u",", column, Utf8ToUtf16(v)));
      Document_Core::BreakTypingRun(s->text);
      return 0;
    };
    G_SqlCheckCellSlots.getCell = [](EditorSession* s, int64_t row, int64_t column) {
      return Utf16ToUtf8(CsvFieldAt(GetSessionLine(s, row), u",", column));
    };
  }
  std::string Run(void (*run)(EditorSession*, const std::function<void(const std::string&)>&, std::string*, int*)) {
    console_.clear();
    std::string report;
    run(session_, [this](const std::string& line) { console_ += line + "\n"; }, &report, &allPassed_);
    return report;
  }

  TabContext tab_;
  EditorSession* session_ = nullptr;
  std::string console_;
  int allPassed_ = 1;
};

TEST_F(SqlProjectionCases, WithoutTheHostTheFilterSubCasesStillRun) {
  const std::string report = Run(RunSqlViewDocMappingCase);
  EXPECT_EQ(report,
            "  sub_10_a=PASS\r\n  sub_10_b=not built: script cell edits\r\n  sub_10_c=not built: script cell edits\r\n"
            "  sub_10_d=not built: script cell edits\r\n  sub_10_e=PASS\r\n  sub_10_f=PASS\r\n  sub_10_g=PASS\r\n"
            "  sub_10_h=PASS\r\n  sub_10_i=PASS\r\n  sub_10_j=PASS\r\ncase_10_view_doc_mapping=PASS\r\n")
      << console_;
  EXPECT_EQ(Run(RunSqlUndoRedoProjectionsCase), "  sub_11_a=not built: script cell edits\r\n"
                                                "case_11_undo_redo_projections=not built: script cell edits\r\n");
  EXPECT_EQ(allPassed_, 1);
  EXPECT_EQ(InPlaceSqlRowMapActive(session_), 0);
}

TEST_F(SqlProjectionCases, WithTheHostEverySubCasePasses) {
  UseCellHost();
  const std::string ten = Run(RunSqlViewDocMappingCase);
  EXPECT_NE(ten.find("  sub_10_d=PASS\r\n"), std::string::npos) << console_;
  EXPECT_NE(ten.find("case_10_view_doc_mapping=PASS\r\n"), std::string::npos) << console_;
  const std::string eleven = Run(RunSqlUndoRedoProjectionsCase);
  EXPECT_NE(eleven.find("  sub_11_e=PASS (50 redos restored all mutations)\r\n"), std::string::npos) << console_;
  EXPECT_NE(eleven.find("case_11_undo_redo_projections=PASS\r\n"), std::string::npos) << console_;
  EXPECT_EQ(allPassed_, 1);
  EXPECT_NE(GetSessionLine(session_, 21).find(u"ModPhase1_1"), std::u16string::npos);
}

}  // namespace
