// A schema-change batch run the way every window runs one: on a worker that has the connection to
// itself (DbbDialogJob), while a small window over the owner shows how far it has come ("Copying
// rows of orders: 1,200,000 of 2,000,000") and the owner keeps painting. Cancel, Esc or closing
// the window stops the change at its next row or inside its running statement; it then rolls back
// and the file is as it was. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/data/schema/alter_ops.h"

struct sqlite3;

namespace Dbb {

struct DbbSchemaBatchOutcome {
  int applied = 0;                    // 1 when the batch committed
  bool canceled = false;              // the user stopped it (and it did not commit)
  std::u16string error;               // why it did not commit (kSchemaChangeCanceled when canceled)
  std::vector<std::u16string> touched;  // the batch's tables, on success
};

// title names the work in the progress window ("Adding foreign key"). Without an open owner
// window the batch runs on the worker all the same, with no window shown.
DbbSchemaBatchOutcome RunDbbSchemaBatch(int64_t owner, sqlite3* db, const std::u16string& dbPath,
                                        const std::vector<DbbAlterOp>& ops, int conversionAction,
                                        const std::u16string& title);

// The progress window's text for the change's progress record.
std::u16string DbbSchemaProgressText(int64_t rowsDone, int64_t rowsTotal, const std::u16string& table);

}  // namespace Dbb
