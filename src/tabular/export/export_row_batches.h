// The rows of an export formatted on several threads and written in order: batches of rows are
// taken on the export's thread (a source file's records as bytes, or a session's row numbers),
// read, decoded, split, mapped and formatted on helper threads, and handed back in order to be
// written. Shared by the writers whose rows carry no state from one to the next (the text
// formats but SQL INSERT, and the workbook's sheet).
//
// A session's rows are read from the job's read snapshot, which every helper may read with a
// reader of its own; a session job without a snapshot reads the live session, which only the
// GUI thread may do, so such a job (and a source text) is not batched.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tabular/buf_writer.h"
#include "tabular/export/export_read_snapshot.h"
#include "tabular/export/export_row_source.h"
#include "tabular/export/ordered_batches.h"
#include "tabular/export/export_job.h"
#include "core/text/text_utf.h"
#include "platform/os/cache_line.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/export/export_rows.h"

// Each batch on cache lines of its own: the calling thread fills one batch while a helper writes
// the one before it through `out`.
struct alignas(kCacheLine) ExportRowBatch {
  int64_t first = 0;            // output position (0-based) of the batch's first row
  std::string bytes;            // file source: the records' UTF-8 one after another
  std::vector<size_t> ends;     // file source: where each record ends in `bytes`
  std::vector<int64_t> indices;  // session source: each row's output index (into rowList)
  std::string formatted;
  ExportRowSource::Row row;     // the helper's scratch
  ExportRowReader reader;       // the helper's reader of the snapshot
  BufWriter out;                // writes into `formatted`
  ExportRowBatch() = default;
  ExportRowBatch(const ExportRowBatch&) = delete;
  ExportRowBatch& operator=(const ExportRowBatch&) = delete;
  ~ExportRowBatch() { BufWriter_Free(&out); }
  int64_t Count() const { return int64_t(ends.size() + indices.size()); }
};

inline bool CanBatchExportRows(const ExportJob* job, const ExportRowSource& source) {
  return source.SourceKind() == ExportRowSource::kFile ||
         (source.SourceKind() == ExportRowSource::kSession && job->readSnapshot);
}

// formatRow(BufWriter*, const std::vector<FieldSpan>& cells, int64_t position) runs on the
// helpers, once per row; writeOut(const ExportRowBatch&) -> bool runs on the calling thread in
// order (false stops: the export failed, or the writer refuses more rows). `taken` counts the
// rows taken from the source so far (read when writeOut stops, e.g. for a row-limit message).
// `passThrough`, when given, is offered each row's UTF-8 bytes first where they come without
// decoding (a file's records, a large file's rows) and answers true when it wrote the row
// itself (a row that the format would write as it stands).
// 1 written, 0 failed, 2 canceled; rowsWritten is set on success.
using ExportPassThrough = std::function<bool(BufWriter*, std::string_view)>;
template <typename FormatRow, typename WriteOut>
int WriteExportRowsInBatches(ExportJob* job, ExportRowSource& source, const ExportColumns& columns,
                             FormatRow formatRow, WriteOut writeOut, int64_t* taken = nullptr,
                             const ExportPassThrough* passThrough = nullptr) {
  constexpr size_t kBatchRows = 2048;
  constexpr int64_t kFormattedBytes = 65536;
  const char16_t delimiter = ExportDelimiter(job);
  const bool fromFile = source.SourceKind() == ExportRowSource::kFile;
  const int64_t limit = source.Limit();
  int64_t written = 0;
  bool canceled = false, failed = false;
  // What the filling changes on every record, on a cache line of its own: the helpers read the
  // values captured beside it on every row.
  struct alignas(kCacheLine) FillCursor {
    std::string_view record;
    int64_t next = 0, position = 0;
  } cursor;
  int64_t& next = cursor.next;
  int64_t& position = cursor.position;
  const int helpers = int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 2, 8)) - 1;

  auto fillRecords = [&](ExportRowBatch& b) {
    b.bytes.clear();
    b.ends.clear();
    b.indices.clear();
    b.first = position;
    if (ExportCanceled(job)) {
      canceled = true;
      return -1;
    }
    while (size_t(b.Count()) < kBatchRows && next < limit) {
      if (fromFile) {
        const ExportRowSource::Step step = source.NextFileBytes(cursor.record);
        if (step == ExportRowSource::kEnd) return 0;
        if (step == ExportRowSource::kTooLong) {
          job->errorText = source.TooLongText();
          return -1;
        }
        b.bytes += cursor.record;
        b.ends.push_back(b.bytes.size());
      } else if (!job->rowList || job->rowList[next] >= 0) {
        b.indices.push_back(next);
      } else {
        ++next;  // a row the map leaves out
        continue;
      }
      ++next;
      ++position;
    }
    return next < limit ? 1 : 0;
  };
  auto fill = [&](ExportRowBatch& b) {
    const int filled = fillRecords(b);
    if (taken) *taken = position;
    return filled;
  };
  auto work = [&](ExportRowBatch& b) {
    b.formatted.clear();
    if (!b.out.buffer) {
      BufWriter_Init(&b.out, kBufWriterNoFile, kFormattedBytes);
      b.out.sink = &b.formatted;
    }
    b.out.error = b.out.buffer ? 0 : 1;
    const int64_t n = b.Count();
    size_t start = 0;
    for (int64_t k = 0; k < n; ++k) {
      b.row.text.clear();
      if (fromFile) {
        const size_t end = b.ends[size_t(k)];
        const std::string_view bytes(b.bytes.data() + start, end - start);
        start = end;
        if (passThrough && (*passThrough)(&b.out, bytes)) continue;
        AppendUtf8AsUtf16(b.row.text, bytes);
      } else {
        const int64_t index = b.indices[size_t(k)];
        if (passThrough && job->readSnapshot->bytes &&
            ReadExportSnapshotRowBytes(*job->readSnapshot, index, b.reader.bytes)) {
          if ((*passThrough)(&b.out, b.reader.bytes)) continue;
          AppendUtf8AsUtf16(b.row.text, b.reader.bytes);
        } else {
          ReadExportJobRow(job, index, job->rowList ? job->rowList[index] : index, b.reader, b.row.text);
        }
      }
      const int64_t fieldCount = SplitLineToFieldSpans(b.row.text, delimiter, b.row.fields);
      MapExportRow(job, columns, b.row.fields, fieldCount, b.row.cells, b.row.sanitized);
      formatRow(&b.out, b.row.cells, b.first + k);
    }
    BufWriter_Flush(&b.out);
  };
  auto done = [&](ExportRowBatch& b) {
    if (b.out.error || !writeOut(static_cast<const ExportRowBatch&>(b))) {
      failed = true;
      return false;
    }
    written += b.Count();
    ReportExportProgress(job, written);
    return true;
  };
  const bool ok = RunOrderedBatches<ExportRowBatch>(
      helpers, fill, [](const ExportRowBatch& b) { return b.Count() == 0; }, work, done);
  if (!ok) return canceled && !failed ? 2 : 0;
  if (ExportCanceled(job)) return 2;
  job->rowsWritten.store(written, std::memory_order_relaxed);
  return 1;
}
