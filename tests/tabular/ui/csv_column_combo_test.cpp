// The column combo of the CSV wizards, on a real combo box of the runtime (offscreen).
#include "platform/ui/gadgets/ui_gadgets.h"
#include "tabular/ui/csv_column_combo.h"
#include "tabular/fields/csv_table_info.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

class CsvColumnCombo : public UiTest {};

TEST_F(CsvColumnCombo, ListsTheColumnsAndSelectsTheFirst) {
  ASSERT_EQ(Ui::ComboBoxGadget(40, {1, -1, 0, 0, 200, 24}), 40);
  Ui::AddGadgetItem(40, -1, u"left over");
  CsvTableInfo table;
  table.columns = {u"id", u"name", u"city"};
  FillCsvColumnCombo(&table, 40);
  ASSERT_EQ(Ui::CountGadgetItems(40), 3);
  EXPECT_EQ(Ui::GetGadgetItemText(40, 0), u"id");
  EXPECT_EQ(Ui::GetGadgetItemText(40, 2), u"city");
  EXPECT_EQ(Ui::GetGadgetState(40), 0);

  CsvTableInfo empty;
  FillCsvColumnCombo(&empty, 40);
  EXPECT_EQ(Ui::CountGadgetItems(40), 0);
  EXPECT_EQ(Ui::GetGadgetState(40), -1);
  FillCsvColumnCombo(nullptr, 40);
  EXPECT_EQ(Ui::CountGadgetItems(40), 0);
}

}  // namespace
