// The row source of the streaming export writers (text, plugin); see the class comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tabular/export/export_read_snapshot.h"
#include "tabular/export/export_job.h"
#include "tabular/export/export_rows.h"
#include "tabular/export/export_source_file.h"

inline constexpr int64_t kExportFileRowLimit = 2147483647;

// A source file's first line as the job's header when the job brings none (a byte-order mark
// dropped; the header flag set). False when that line is too long (the job's error text says so).
inline bool TakeExportFileHeader(ExportJob* job, ExportSourceFile& file) {
  if (!job->headerLine.empty()) return true;
  std::u16string header;
  const ExportSourceFile::Step step = file.Next(header);
  if (step == ExportSourceFile::kTooLong) {
    job->errorText = file.TooLongText();
    return false;
  }
  if (step == ExportSourceFile::kLine) {
    if (!header.empty() && header[0] == 0xFEFF) header.erase(0, 1);
    job->headerLine = std::move(header);
    job->headerFlag = 1;
  }
  return true;
}

// Where an export's rows come from, one at a time: the job's session rows (through its read
// snapshot), its source file or its source text. Shared by the writers that stream rows.
class ExportRowSource {
 public:
  enum Kind { kSession, kFile, kText };
  enum Step { kRow, kSkip, kEnd, kTooLong };

  explicit ExportRowSource(ExportJob* job) : job_(job) {}
  // False when the source file cannot be read, or its header line is too long (with the job's
  // error text set).
  bool Open() {
    if (job_->session || job_->readSnapshot) {
      kind_ = kSession;
    } else if (!job_->sourcePath.empty()) {
      kind_ = kFile;
      if (!file_.Open(job_->sourcePath, job_->delimiter) || !TakeExportFileHeader(job_, file_)) return false;
    } else {
      kind_ = kText;
    }
    if (kind_ == kFile) {
      limit_ = kExportFileRowLimit;
    } else {
      limit_ = job_->rowCount;
      if (limit_ < 1 && !job_->sourceText.empty()) {
        limit_ = 1;
        for (char16_t c : job_->sourceText) limit_ += c == u'\n' ? 1 : 0;
      }
    }
    job_->totalRows.store(limit_, std::memory_order_relaxed);
    return true;
  }
  int64_t Limit() const { return limit_; }
  Kind SourceKind() const { return kind_; }
  // The sentence for a row that came back kTooLong.
  std::u16string TooLongText() const { return file_.TooLongText(); }

  // What one row becomes on its way to a writer, reused from row to row.
  struct Row {
    std::u16string text;
    std::vector<FieldSpan> fields, cells;  // cells: one per output column
    std::vector<std::u16string> sanitized;
  };
  // Row r fetched, split and placed into the output columns (row.cells); kTooLong also sets the
  // job's error text.
  Step NextMapped(int64_t r, const ExportColumns& columns, char16_t delimiter, Row& row) {
    const Step step = Next(r, row.text);
    if (step == kTooLong) job_->errorText = TooLongText();
    if (step != kRow) return step;
    const int64_t fieldCount = SplitLineToFieldSpans(row.text, delimiter, row.fields);
    MapExportRow(job_, columns, row.fields, fieldCount, row.cells, row.sanitized);
    return kRow;
  }

  // The next record of a file source as UTF-8 bytes (see ExportSourceFile::NextBytes); kEnd for
  // any other source.
  Step NextFileBytes(std::string_view& record) {
    if (kind_ != kFile) return kEnd;
    switch (file_.NextBytes(record)) {
      case ExportSourceFile::kLine: return kRow;
      case ExportSourceFile::kTooLong: return kTooLong;
      case ExportSourceFile::kEnd: return kEnd;
    }
    return kEnd;
  }

  // Row r (0-based, r < Limit()) into `text`.
  Step Next(int64_t r, std::u16string& text) {
    text.clear();
    switch (kind_) {
      case kSession: {
        int64_t row = r;
        if (job_->rowList) {
          row = job_->rowList[r];
          if (row < 0) return kSkip;
        }
        ReadExportJobRow(job_, r, row, reader_, text);
        return kRow;
      }
      case kFile:
        switch (file_.Next(text)) {
          case ExportSourceFile::kLine: return kRow;
          case ExportSourceFile::kTooLong: return kTooLong;
          case ExportSourceFile::kEnd: return kEnd;
        }
        return kEnd;
      case kText: {
        const std::u16string& all = job_->sourceText;
        if (textPos_ > all.size()) return kEnd;
        size_t lf = all.find(u'\n', textPos_);
        if (lf == std::u16string::npos) lf = all.size();
        size_t end = lf;
        if (end > textPos_ && all[end - 1] == u'\r') --end;
        text.assign(all, textPos_, end - textPos_);
        textPos_ = lf + 1;
        return kRow;
      }
    }
    return kEnd;
  }

 private:
  ExportJob* job_;
  Kind kind_ = kText;
  ExportSourceFile file_;
  ExportRowReader reader_;
  size_t textPos_ = 0;
  int64_t limit_ = 0;
};

// How a walk over an export's rows ended.
enum class ExportRowWalk { kDone, kCanceled, kFailed, kStopped };

// Every exported row of `source` in order, split into the output columns: each(row, last) with
// `last` true for the source's last row index. Ends kCanceled when the job is canceled before a
// row, kFailed on a row that is too long (the job's error text says so), kStopped when `each`
// answers false (the caller knows why), else kDone.
template <class Each>
ExportRowWalk WalkExportRows(ExportJob* job, ExportRowSource& source, const ExportColumns& columns, char16_t delimiter,
                             Each&& each) {
  ExportRowSource::Row row;
  const int64_t limit = source.Limit();
  for (int64_t r = 0; r < limit; ++r) {
    if (ExportCanceled(job)) return ExportRowWalk::kCanceled;
    const ExportRowSource::Step step = source.NextMapped(r, columns, delimiter, row);
    if (step == ExportRowSource::kEnd) break;
    if (step == ExportRowSource::kSkip) continue;
    if (step == ExportRowSource::kTooLong) return ExportRowWalk::kFailed;
    if (!each(row, r + 1 == limit)) return ExportRowWalk::kStopped;
  }
  return ExportRowWalk::kDone;
}
