// The snapshot's rows finished off the GUI thread; see export_pending_rows.h.
#include "tabular/export/export_pending_rows.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <utility>

#include "tabular/export/export_job.h"

bool FinishExportPendingRows(ExportJob* job) {
  if (!job || !job->pendingRows.pending) return true;
  ExportPendingRows pending = std::move(job->pendingRows);
  job->pendingRows = ExportPendingRows{};
  std::vector<int32_t>& rows = job->snapshotRows;
  bool ok = true;
  try {
    if (pending.whole) {
      rows.resize(size_t(std::max<int64_t>(0, pending.wholeEnd - pending.wholeFirst)));
      std::iota(rows.begin(), rows.end(), int32_t(pending.wholeFirst));
    } else {
      // Kept in place: the map's copy becomes the row list.
      rows = std::move(pending.viewRows);
      const auto left = [&](int32_t d) {
        return d < 0 || d >= pending.lineCount || (d == 0 && pending.headerRow) || d == pending.trailingEmptyLine;
      };
      rows.erase(std::remove_if(rows.begin(), rows.end(), left), rows.end());
    }
    // An empty snapshot still needs a row list, or the writers would read every line.
    if (rows.empty()) rows.reserve(1);
  } catch (const std::bad_alloc&) {
    std::vector<int32_t>().swap(rows);
    ok = false;
  }
  job->rowList = rows.data();
  job->rowCount = int64_t(rows.size());
  job->totalRows.store(job->rowCount);
  return ok;
}
