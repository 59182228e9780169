// What the export formats check's cases share: a CSV tab of their own, an export job run once,
// reading a written file back (its text, size, lines, the entries of a ZIP package) and a
// Parquet file opened as a grid.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/session/editor_session.h"

class CaseTally;
struct ExportJob;
struct ParquetGrid;

namespace ExportCases {

// Prints the pass or the fail line and counts the check.
void Verdict(CaseTally& tally, bool passed, const std::string& passLine, const std::string& failLine);

// The whole file as UTF-8 text; empty when it cannot be read.
std::string ReadText(const std::string& path);
// Bytes of the file; -1 when it does not exist.
int64_t FileSize(const std::string& path);
bool Contains(std::string_view text, std::string_view piece);
// Line k (from 1) of the text split at each LF; empty past the end.
std::string LineOf(const std::string& text, size_t k);
// The LF characters, plus 1 when the text is not empty and does not end with LF.
int64_t LineCount(const std::string& text);
// True when the file opens as a ZIP archive holding entries of exactly these names.
bool ZipHasEntries(const std::string& path, const std::vector<std::string>& names);

// A CSV tab owned by a case: reset, CSV table mode and frozen header on, the text loaded with LF
// line ends; its text store is released when the case is done with it.
class CaseSession {
 public:
  explicit CaseSession(std::string_view text);
  ~CaseSession();
  CaseSession(const CaseSession&) = delete;
  CaseSession& operator=(const CaseSession&) = delete;
  EditorSession* get() { return &session_; }

 private:
  EditorSession session_;
};

// The rows, columns and header of one export of a session's lines.
struct Projection {
  std::vector<int32_t> rows;     // document lines, 0 the header
  std::vector<int32_t> columns;  // data columns in output order; empty: all, in order
  std::string header;
};

// Points the job at the session and the projection (delimiter ",", header flag 1); the job
// reads the projection's arrays, which must outlive it.
void FillProjectionJob(ExportJob& job, EditorSession* session, const Projection& projection, std::string target,
                       int64_t format);

// A Parquet file opened as a grid, closed again when it goes.
class GridFile {
 public:
  explicit GridFile(const std::string& path);
  ~GridFile();
  GridFile(const GridFile&) = delete;
  GridFile& operator=(const GridFile&) = delete;
  bool opened() const { return model_ != nullptr; }
  int64_t dataRows() const;
  int64_t columns() const;
  // Grid row g as CSV text (0 the header, data from 1).
  std::string Row(int64_t gridRow);

 private:
  ParquetGrid* model_ = nullptr;
};

}  // namespace ExportCases
