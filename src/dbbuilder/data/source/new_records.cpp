// New and duplicated records of a table source, and the serial preview; they arrive with the
// record commit. Until then no new record is started.
#include "dbbuilder/data/source/table_source.h"

namespace Dbb {

int64_t DbbTableSource::DbbTableSource_NewRecord(const std::u16string&, const std::u16string&, int64_t, int64_t) {
  LastErrorText = u"Adding records is not available in this build.";
  return -1;
}

int64_t DbbTableSource::DbbTableSource_DuplicateRecord(int64_t, int64_t) {
  LastErrorText = u"Adding records is not available in this build.";
  return -1;
}

std::u16string DbbTableSource::DbbTableSource_SerialPreview(int64_t) { return u""; }

}  // namespace Dbb
