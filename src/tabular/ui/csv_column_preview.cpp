/*
 * Rebuilds a short list of sample values for one column, splitting the stored preview lines again
 * on every call.
 */
#include "tabular/ui/csv_column_preview.h"

#include <string>
#include <vector>

#include "platform/ui/gadgets/ui_gadgets.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/fields/csv_table_info.h"

void FillColumnPreviewList(const CsvTableInfo* table, int64_t column, int list) {
  Ui::ClearGadgetItems(list);
  if (!table) return;
  std::vector<std::u16string> fields;
  for (size_t i = 0; i < table->previewLines.size() && i < 3; ++i) {
    const int64_t count = CsvSplitLine(table->previewLines[i], table->delimiter, fields);
    // Column -1, as from a combo without a selection, gives blank items.
    Ui::AddGadgetItem(list, -1, column >= 0 && column < count ? fields[size_t(column)] : std::u16string());
  }
}
