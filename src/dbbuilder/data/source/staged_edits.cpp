// Staged edits of a table source: setting a cell, dirty rows, discarding and clearing a row.
// Nothing is staged yet: editing arrives with the record commit, so no row is ever dirty.
#include "dbbuilder/data/source/table_source.h"

namespace Dbb {

int64_t DbbTableSource::DbbTableSource_SetCell(int64_t, int64_t, const std::u16string&, std::u16string* message) {
  if (message) *message = u"Editing records is not available in this build.";
  return 0;
}

void DbbTableSource::DbbTableSource_DiscardRow(int64_t) {}

void DbbTableSource::DbbTableSource_ClearRowEdits(int64_t) {}

int64_t DbbTableSource::DbbTableSource_IsRowDirty(int64_t) { return 0; }

int64_t DbbTableSource::DbbTableSource_FirstErrorColumn(int64_t) { return -1; }

}  // namespace Dbb
