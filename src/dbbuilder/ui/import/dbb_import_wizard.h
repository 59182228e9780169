// The Import Records dialog of the DB Builder window: a CSV or JSON file chosen, its columns
// mapped to the table's (with the table's last import map restored), the mode and one match key
// chosen, then the import run on a worker while the dialog shows the rows done and a Cancel that
// stops it (nothing is written then). "Preview First Rows..." shows the first records as the
// import would read them into the table's columns, or why the import would refuse the file.
// GUI thread only.
#pragma once

#include <cstdint>

namespace Dbb {

class DbbTableSource;

inline constexpr int kImportPreviewRows = 5;

// 1 when an import was committed (the source has been reloaded), else 0.
int DBB_ImportWizard(int64_t parent, DbbTableSource* source);

}  // namespace Dbb
