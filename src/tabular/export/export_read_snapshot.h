// What an export of a tab's rows reads once it runs on a worker: a copy of the text taken on the
// GUI thread with the row snapshot, so that an edit, a reload or closing the tab never reaches
// the reading worker. A text store is copied as the sort copies it (pieces and add buffer; a
// mapped original mapped once more); a large mapped file is mapped once more and the byte range
// of every exported row is noted, as its line index may go on growing beside the worker.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/buffer/mapped/mapped_text.h"

namespace Document_Core {
struct PieceTable;
}
namespace Platform_Files {
struct MappedFileView;
}

struct ExportJob;

struct ExportReadSnapshot {
  std::shared_ptr<const Document_Core::PieceTable> table;            // text road
  std::shared_ptr<const Platform_Files::MappedFileView> mapping;     // large-file road
  const unsigned char* bytes = nullptr;                             // the mapped text's start
  int64_t byteCount = 0;
  std::vector<int64_t> rowBytes;  // large-file road: start and end offset (from `bytes`) of each exported row, in output order
};

// One reader per writer thread.
struct ExportRowReader {
  Document_Core::MappedLocateCache cache;
  std::string bytes;  // a large-file row's bytes, reused from row to row
};

// Output row `index` (document line `docRow`) of the snapshot into `text` (its line break left
// out); false when the row cannot be read (it then comes back empty).
bool ReadExportSnapshotRow(const ExportReadSnapshot& snapshot, int64_t index, int64_t docRow, ExportRowReader& reader,
                           std::u16string& text);

// The large-file road's output row `index` as its UTF-8 bytes (its line break left out) into
// `bytes`; false on the text road or when the row cannot be read.
bool ReadExportSnapshotRowBytes(const ExportReadSnapshot& snapshot, int64_t index, std::string& bytes);

// A session job's output row: from its read snapshot when it has one, else from the session
// (inline runs on the GUI thread).
void ReadExportJobRow(const ExportJob* job, int64_t index, int64_t docRow, ExportRowReader& reader,
                      std::u16string& text);
