// Field options of a table source; they arrive with the record commit. Until then nothing is
// changed and the call says so.
#include "dbbuilder/data/source/table_source.h"

namespace Dbb {

int64_t DbbTableSource::DbbTableSource_SetFieldOptions(int64_t, const std::u16string&, const std::u16string&,
                                                       const std::u16string&, const std::u16string&,
                                                       const std::u16string&, const std::u16string&,
                                                       const std::u16string&) {
  return 0;
}

}  // namespace Dbb
