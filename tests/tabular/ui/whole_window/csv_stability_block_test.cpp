// The stability suite's CSV block on a fresh session with the program's own registrations: every
// check passes, the copy of a cell block too; the block leaves the session out of table mode with
// the ".json" path.
#include <gtest/gtest.h>

#include "app/program_slots.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"
#include "selfcheck/stability/csv_table_mode_checks.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"

namespace {

TEST(CsvStabilityBlock, PassesEveryCheck) {
  FillProgramSlots();
  TabContext tab;
  G_ActiveTab = &tab;
  const auto visibleRows = G_VisibleRows;  // the main window's tests after this one rely on it
  G_VisibleRows = 20;
  EditorSession* s = CreateEditorSession(&tab);
  tab.activeSession = s;
  StabilityBlockResult r;
  RunCsvTableModeChecks(&tab, s, "/tmp/scratch", r);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.failures, std::vector<std::u16string>{});
  EXPECT_EQ(TableModeOf(s).CsvTableMode, 0);
  EXPECT_EQ(s->path, "/tmp/scratch/auto_csv_mode.json");
  ASSERT_EQ(TableModeOf(s).CsvColumnWidths.count(0), 1u);  // the resize stays
  EXPECT_EQ(TableModeOf(s).CsvColumnWidths.at(0), 174);
  EXPECT_EQ(GetSessionLine(s, 2), u"3,4,5,6,7,8,9,10");
  DestroyEditorSession(s);
  G_ActiveTab = nullptr;
  G_VisibleRows = visibleRows;
}

}  // namespace
