// The export formats check's shared pieces; see export_case_support.h.
#include "selfcheck/files/export/export_case_support.h"

#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "cli/console/cli_console.h"
#include "core/archive/decompress_stream.h"
#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "datagrids/parquet/parquet_grid.h"
#include "selfcheck/common/case_tally.h"
#include "tabular/export/export_job.h"
#include "tabular/state/table_state.h"

namespace ExportCases {

// Builds a session from CSV text, points an export job at it and reads the written file back as
// text, as a ZIP package or as a Parquet grid. A case makes a CaseSession, fills a job from a
// Projection, runs it and hands the outcome to Verdict. The readers report failure as plain values
// (empty text, -1, false, an unopened grid), so a case can fold them into one pass condition.
void Verdict(CaseTally& tally, bool passed, const std::string& passLine, const std::string& failLine) {
  CliPrintLine(passed ? passLine : failLine);
  tally.Count(passed);
}

std::string ReadText(const std::string& path) {
  // Binary mode keeps CR and LF as written, so the checks see the exporter's own line ends.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

bool Contains(std::string_view text, std::string_view piece) { return text.find(piece) != std::string_view::npos; }

std::string LineOf(const std::string& text, size_t k) {
  size_t start = 0;
  // Skips k - 1 line feeds: for "a\nb" and k = 2 the loop runs once and leaves start at "b".
  // Running out of line feeds early means that line k does not exist.
  for (size_t line = 1; line < k; ++line) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string::npos) return std::string();
    start = lf + 1;
  }
  const size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int64_t LineCount(const std::string& text) {
  int64_t n = 0;
  for (char c : text) n += c == '\n' ? 1 : 0;
  // A last line without LF still counts: "a\nb" and "a\nb\n" both give 2.
  return n + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

bool ZipHasEntries(const std::string& path, const std::vector<std::string>& names) {
  Platform_Archive::ZipWalker walker;
  if (!walker.Open(path)) return false;
  // Names are struck off as the walk meets them, so entry order does not matter, extra entries are
  // allowed and the walk stops once all are found.
  std::set<std::string> missing(names.begin(), names.end());
  std::string name;
  while (!missing.empty() && walker.Next(name)) missing.erase(name);
  return missing.empty();
}

CaseSession::CaseSession(std::string_view text) {
  ResetEditorSession(&session_);
  TableModeOf(&session_).CsvTableMode = 1;
  TableModeOf(&session_).CsvFreezeHeader = 1;
  Document_Core::SetText(session_.text, Utf8ToUtf16(text), "", 1);
}

CaseSession::~CaseSession() { Document_Core::Free(session_.text); }

void FillProjectionJob(ExportJob& job, EditorSession* session, const Projection& projection, std::string target,
                       int64_t format) {
  job.session = session;
  job.quietProgress = 1;  // a synchronous run: no worker event takes part
  job.targetPath = std::move(target);
  job.format = format;
  job.delimiter.assign(1, u',');
  job.rowList = projection.rows.data();
  job.rowCount = int64_t(projection.rows.size());
  // A null map with count 0 stands for all columns in document order.
  job.columnMap = projection.columns.empty() ? nullptr : projection.columns.data();
  job.columnCount = int64_t(projection.columns.size());
  job.headerLine = Utf8ToUtf16(projection.header);
  job.headerFlag = 1;
}

GridFile::GridFile(const std::string& path) {
  // A null model_ is the mark of a failed open: opened() turns false and the destructor has
  // nothing to free.
  if (ParquetGrid_Open(path, &model_) != 1) model_ = nullptr;
}

GridFile::~GridFile() {
  if (model_) ParquetGrid_Free(model_);
}

int64_t GridFile::dataRows() const { return model_ ? model_->rowCount : 0; }

int64_t GridFile::columns() const { return ParquetGrid_ColumnCount(model_); }

std::string GridFile::Row(int64_t gridRow) {
  return model_ ? Utf16ToUtf8(ParquetGrid_GetRowText(model_, gridRow)) : std::string();
}

}  // namespace ExportCases
