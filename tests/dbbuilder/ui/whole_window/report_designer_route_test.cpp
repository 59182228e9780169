// The Report Designer command as start-up wires it: a table whose stored report is a label sheet
// goes to the Label Designer when that window is there; any other table opens the Report Designer.
#include <gtest/gtest.h>

#include "app/dbbuilder/report_wiring.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/reports/json/report_json_writer.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/designer/report_designer_context.h"
#include "dbbuilder/reports/ui/designer/report_designer_window.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "platform/ui/input/ui_simulate.h"
#include "tests/dbbuilder/data/dbb_test_files.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"

namespace {

// Follows the Report Designer command to one of its two destinations. SetUp saves the global
// slots, wires them as start-up does and then puts a recorder in the Label Designer's place, so a
// label sheet shows up as an entry in labelTables, while the real Report Designer shows up as the
// script step that closes it. TearDown puts the saved slots back, since they outlive the test.
class ReportDesignerRouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Dbb::G_DbbReportWindowSlots;
    WireReportWindows();
    // Set after WireReportWindows, so that the wiring cannot replace the recorder. A startNew of 0
    // for people is noted as "people stored".
    Dbb::G_DbbReportWindowSlots.labelDesigner = [this](int64_t, sqlite3*, const std::u16string& table,
                                                       const std::u16string&, int64_t startNew) {
      labelTables.push_back(DbbTest::U8(table) + (startNew ? " new" : " stored"));
    };
  }
  void TearDown() override {
    Ui::SetModalIdleHook({});
    Dbb::G_DbbReportWindowSlots = saved;
  }
  Dbb::DbbReportWindowSlots saved;
  std::vector<std::string> labelTables;
  DbbTest::TestDb file{"CREATE TABLE orders(id INTEGER PRIMARY KEY); CREATE TABLE people(id INTEGER PRIMARY KEY);"};
};

TEST_F(ReportDesignerRouteTest, LabelSheetsGoToTheLabelDesigner) {
  Dbb::ReportDefinition sheet;
  Dbb::NewReportDefinition(&sheet, u"people", u"Badges");
  sheet.label_grid.enabled = 1;
  sheet.label_grid.columns = 2;
  sheet.label_grid.rows = 5;
  sheet.label_grid.cell_width = 200;
  sheet.label_grid.cell_height = 100;
  ASSERT_TRUE(Dbb::SaveDbbLayout(file.db, u"people", u"Badges", u"report", Dbb::WriteReportJson(&sheet)));
  ASSERT_TRUE(Dbb::G_DbbReportWindowSlots.reportDesigner);
  int designerTitles = 0;
  // The step has to be in place before the command runs: it closes the designer from inside, so
  // that the call can return.
  DialogTest::DialogScript script({DialogTest::Do([&](int) {
    ++designerTitles;
    Ui::SimulateMouse(Dbb::DBB_ReportDesigner_Running()->close_button, Ui::Mouse_Click, 5, 5);
  })});
  Dbb::G_DbbReportWindowSlots.reportDesigner(0, file.db, u"people", u"");
  EXPECT_EQ(labelTables, (std::vector<std::string>{"people stored"}));
  // Still 0 after people, so the single step was not used up there and is left for orders.
  EXPECT_EQ(designerTitles, 0);
  Dbb::G_DbbReportWindowSlots.reportDesigner(0, file.db, u"orders", u"");
  EXPECT_EQ(labelTables.size(), 1u);
  EXPECT_EQ(designerTitles, 1);
  EXPECT_TRUE(script.AllRun());
}

}  // namespace
