// The batch conversion self-check (--test-batch-convert): eleven cases over the file converter
// (round trips, line endings, lossy and corrupt sources refused and accepted, unchanged files),
// the conversion of an open tab, the script API's dry run and lock, and cancellation of the batch
// worker. Fixtures live in a private folder made for the run and removed with everything in it
// (backups too). The dry-run case reports "(not built: ...)" until app.batchConvert has its
// host procedure.
#pragma once

#include <cstdint>
#include <string>

// 1 when all eleven cases passed; the report (CR LF lines, "mode=test-batch-convert" first) goes
// to *details.
int64_t RunBatchConvertTests(std::string* details);
