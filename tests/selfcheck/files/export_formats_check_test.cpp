// The export formats check: the writers' cases 01 to 04 (23 checks, the analytical engine and the
// script host present) and case 05's twelve (check H on a hidden window 1 with toolbar 1,
// offscreen) all pass, and the run leaves the settings as they were.
#include "selfcheck/files/export_formats_check.h"

#include <gtest/gtest.h>

#include "cli/cli_console.h"
#include "core/document/settings_record.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_windows.h"
#include "icons/toolbar_icons.h"
#include "logtools/parquetexport/parquet_export.h"
#include "shell/window/control_numbers.h"
#include "shell/wiring/main_window_wiring.h"
#include "shell/window/main_window_slots.h"
#include "shell/bars/toolbar_icon_sets.h"
#include "tabular/editor/export/csv_export_snapshot.h"
#include "tabular/export_job.h"
#include "tests/logtools/engine_test_support.h"

namespace {

int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST(ExportFormatsCheck, AllThirtyFiveChecksPassAndTheSettingsAreRestored) {
  ASSERT_TRUE(Ui::EnsureGuiContext());
  EngineTest::UseBuiltLibrary();
  // What start-up registration fills in the program: the Parquet writer and the row snapshot.
  G_WriteParquetExportSlot = ConvertCsvToParquet;
  G_SnapshotCsvExportRowsSlot = SnapshotCsvExportRows;
  const ConfigState saved = AppConfig, savedDraft = G_PreferencesDraft;
  const MainWindowSlots savedSlots = G_MainWindowSlots;
  RegisterToolbarIconSets();
  ConfigSetDefaults();
  const ConfigState before = AppConfig;
  const int64_t counter = G_ToolbarThemeCounter;
  std::string details;
  CliOutputCapture out;
  EXPECT_EQ(RunExportFormatsTests(&details), 1) << out.lines;
  EXPECT_EQ(Count(out.lines, "  [PASS] "), 35) << out.lines;
  EXPECT_EQ(Count(out.lines, "  [FAIL] "), 0);
  for (const char* header : {"Case 01:", "Case 01B:", "Case 02:", "Case 03:", "Case 04:"})
    EXPECT_NE(out.lines.find(std::string("--- [") + header), std::string::npos) << header;
  EXPECT_NE(out.lines.find("(count=" + std::to_string(counter + 1) + ")."), std::string::npos);
  EXPECT_EQ(details.rfind("mode=test-export-formats\r\ntotal_cases=35\r\npassed_cases=35\r\nfailed_cases=0\r\n", 0), 0u);
  EXPECT_TRUE(details.size() >= 13 && details.compare(details.size() - 13, 13, "status=PASS\r\n") == 0) << details;
  EXPECT_FALSE(Ui::IsWindow(kMainWindow)) << "the window the check opened is closed again";
  EXPECT_TRUE(AppConfig.Theme == before.Theme);
  AppConfig = saved;
  G_PreferencesDraft = savedDraft;
  G_MainWindowSlots = savedSlots;
  FreeToolbarStateIcons();
  FreeToolbarIcons();
  G_WriteParquetExportSlot = nullptr;
  G_SnapshotCsvExportRowsSlot = nullptr;
}

}  // namespace
