// The record commit of a table source. Nothing can be staged yet, so a commit has nothing to
// write and a save as new record has nothing to save.
#include "dbbuilder/data/source/table_source.h"

namespace Dbb {

int64_t DbbTableSource::DbbTableSource_Commit(int64_t, std::u16string*, int64_t, int64_t, int64_t, int64_t) {
  return 1;
}

int64_t DbbTableSource::DbbTableSource_SaveAsNew(int64_t, int64_t*, std::u16string* errorText) {
  if (errorText) *errorText = u"No staged edits to save as new record.";
  return 0;
}

}  // namespace Dbb
