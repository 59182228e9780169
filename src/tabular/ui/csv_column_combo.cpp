/*
 * Rebuilds a combo box from a table's column list, so that an item's index equals the column's
 * 0-based position.
 */
#include "tabular/ui/csv_column_combo.h"

#include "platform/ui/gadgets/ui_gadgets.h"
#include "tabular/fields/csv_table_info.h"

void FillCsvColumnCombo(const CsvTableInfo* table, int gadget) {
  Ui::ClearGadgetItems(gadget);
  if (!table) return;
  for (const std::u16string& name : table->columns) Ui::AddGadgetItem(gadget, -1, name);
  if (!table->columns.empty()) Ui::SetGadgetState(gadget, 0);
}
