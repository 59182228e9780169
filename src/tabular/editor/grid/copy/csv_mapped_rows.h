// Consecutive rows of a mapped large file read on another thread: the GUI thread takes a second
// mapping of the file, the byte offset of every kCsvMappedRowSample-th row of the range and the
// chunk edits waiting to be saved; a reader finds each further row by its line feed, as the
// file's line index does, and decodes it as the session shows it (edits laid over it).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/document/large/wal_chunk.h"
#include "platform/os/files/mapped_file.h"
#include "tabular/editor/grid/copy/csv_cell_block_text.h"

struct EditorSession;

inline constexpr int64_t kCsvMappedRowSample = 4096;

struct CsvMappedRows {
  std::shared_ptr<const Platform_Files::MappedFileView> mapping;
  int64_t size = 0;  // bytes of the file when the rows were taken
  int64_t firstRow = 0, rowCount = 0;
  std::vector<int64_t> samples;  // absolute offset of row firstRow + k * kCsvMappedRowSample
  std::vector<WalChunk> chunks;
};

// Rows firstRow .. firstRow + rowCount - 1 of the session's mapped file (GUI thread); null when
// the file cannot be mapped again or the rows are not in its line index.
std::shared_ptr<const CsvMappedRows> TakeCsvMappedRows(EditorSession* session, int64_t firstRow, int64_t rowCount);
// A reader for one thread; rows read in order cost one scan of their bytes.
CsvBlockRowReader MakeCsvMappedRowReader(std::shared_ptr<const CsvMappedRows> rows);
