// The export formats check: case 05 prints its twelve passing lines (check H on a hidden window 1
// with toolbar 1, offscreen) and leaves the settings as they were; the cases that are not built
// say so and fail the run.
#include "selfcheck/files/export_formats_check.h"

#include <gtest/gtest.h>

#include "cli/cli_console.h"
#include "core/document/settings_record.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_windows.h"
#include "icons/toolbar_icons.h"
#include "shell/window/control_numbers.h"
#include "shell/wiring/main_window_wiring.h"
#include "shell/window/main_window_slots.h"
#include "shell/bars/toolbar_icon_sets.h"

namespace {

int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST(ExportFormatsCheck, TheThemeCasePassesTwelveChecksAndRestoresTheSettings) {
  ASSERT_TRUE(Ui::EnsureGuiContext());
  const ConfigState saved = AppConfig, savedDraft = G_PreferencesDraft;
  const MainWindowSlots savedSlots = G_MainWindowSlots;
  RegisterToolbarIconSets();
  ConfigSetDefaults();
  const ConfigState before = AppConfig;
  const int64_t counter = G_ToolbarThemeCounter;
  std::string details;
  CliOutputCapture out;
  EXPECT_EQ(RunExportFormatsTests(&details), 0) << "cases 01 to 04 are not built";
  EXPECT_EQ(Count(out.lines, "  [PASS] "), 12) << out.lines;
  EXPECT_EQ(Count(out.lines, "  [FAIL] "), 5);
  EXPECT_EQ(Count(out.lines, "(not built: "), 5);
  EXPECT_NE(out.lines.find("(count=" + std::to_string(counter + 1) + ")."), std::string::npos);
  EXPECT_EQ(details.rfind("mode=test-export-formats\r\ntotal_cases=17\r\npassed_cases=12\r\nfailed_cases=5\r\n", 0), 0u);
  EXPECT_NE(details.find("status=FAIL\r\n"), std::string::npos);
  EXPECT_FALSE(Ui::IsWindow(kMainWindow)) << "the window the check opened is closed again";
  EXPECT_TRUE(AppConfig.Theme == before.Theme);
  AppConfig = saved;
  G_PreferencesDraft = savedDraft;
  G_MainWindowSlots = savedSlots;
  FreeToolbarStateIcons();
  FreeToolbarIcons();
}

}  // namespace
