// The export formats check: the writers' cases 01 to 04 (23 checks, the analytical engine and the
// script host present) and case 05's twelve (check H on a hidden window 1 with toolbar 1,
// offscreen) all pass, and the run leaves the settings as they were.
#include "selfcheck/files/export_formats_check.h"

#include <gtest/gtest.h>

#include "cli/console/cli_console.h"
#include "core/document/settings_record.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_windows.h"
#include "icons/toolbar_icons.h"
#include "datagrids/parquetexport/parquet_export.h"
#include "shell/window/control_numbers.h"
#include "shell/wiring/main_window_wiring.h"
#include "shell/window/main_window_slots.h"
#include "shell/bars/toolbar_icon_sets.h"
#include "tabular/editor/export/csv_export_snapshot.h"
#include "tabular/export/export_job.h"
#include "tests/sql/engine_test_support.h"

namespace {

int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// Start-up registration's part of the program (the Parquet writer, the row snapshot) and the
// build's analytical engine; the settings and the window slots put back afterwards.
class ExportFormatsCheck : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    EngineTest::UseBuiltLibrary();
    G_WriteParquetExportSlot = ConvertCsvToParquet;
    G_SnapshotCsvExportRowsSlot = SnapshotCsvExportRows;
    saved_ = AppConfig;
    savedDraft_ = G_PreferencesDraft;
    savedSlots_ = G_MainWindowSlots;
    ConfigSetDefaults();
  }
  void TearDown() override {
    AppConfig = saved_;
    G_PreferencesDraft = savedDraft_;
    G_MainWindowSlots = savedSlots_;
    FreeToolbarStateIcons();
    FreeToolbarIcons();
    G_WriteParquetExportSlot = nullptr;
    G_SnapshotCsvExportRowsSlot = nullptr;
  }
  int64_t Run() {
    CliOutputCapture out;
    const int64_t result = RunExportFormatsTests(&details_);
    lines_ = out.lines;
    return result;
  }

  std::string details_, lines_;

 private:
  ConfigState saved_, savedDraft_;
  MainWindowSlots savedSlots_;
};

TEST_F(ExportFormatsCheck, AllThirtyFiveChecksPassAndTheSettingsAreRestored) {
  const ConfigState before = AppConfig;
  const int64_t counter = G_ToolbarThemeCounter;
  EXPECT_EQ(Run(), 1) << lines_;
  EXPECT_EQ(Count(lines_, "  [PASS] "), 35) << lines_;
  EXPECT_EQ(Count(lines_, "  [FAIL] "), 0);
  for (const char* header : {"Case 01:", "Case 01B:", "Case 02:", "Case 03:", "Case 04:"})
    EXPECT_NE(lines_.find(std::string("--- [") + header), std::string::npos) << header;
  EXPECT_NE(lines_.find("(count=" + std::to_string(counter + 1) + ")."), std::string::npos);
  EXPECT_EQ(details_.rfind("mode=test-export-formats\r\ntotal_cases=35\r\npassed_cases=35\r\nfailed_cases=0\r\n", 0), 0u);
  EXPECT_TRUE(details_.size() >= 13 && details_.compare(details_.size() - 13, 13, "status=PASS\r\n") == 0) << details_;
  EXPECT_FALSE(Ui::IsWindow(kMainWindow)) << "the window the check opened is closed again";
  EXPECT_TRUE(AppConfig.Theme == before.Theme);
}

// Without a Parquet writer every Parquet export fails: the checks that read a Parquet file back
// and the script's export fail and say so, the Parquet cancel check still passes (no file).
TEST_F(ExportFormatsCheck, WithoutTheParquetWriterItsChecksFailTheRun) {
  G_WriteParquetExportSlot = nullptr;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Count(lines_, "  [PASS] "), 30) << lines_;
  EXPECT_EQ(Count(lines_, "  [FAIL] "), 5) << lines_;
  for (const char* line : {"  [FAIL] Parquet export failed or produced invalid file. Res: 0 Size: -1",
                           "  [FAIL] Parquet safe mode failed to preserve leading zeros or literals.",
                           "  [FAIL] Parquet opt-in inference mode failed.", "  [FAIL] Parquet row ordering was violated.",
                           "  [FAIL] SpiderMonkey script export failed. Result: {", "  [PASS] Canceled Parquet export"})
    EXPECT_NE(lines_.find(line), std::string::npos) << line;
  EXPECT_NE(details_.find("failed_cases=5\r\n"), std::string::npos);
  EXPECT_NE(details_.find("status=FAIL\r\n"), std::string::npos);
}

}  // namespace
