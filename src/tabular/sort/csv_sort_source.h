// What a CSV sort reads: a copy of the rows it orders, taken on the GUI thread when the sort
// starts and owned by the sort from then on.
//
// An edit, a reload or closing the tab never touches what a running sort reads: the bytes road
// holds its own mapping of the file (the page cache is shared, nothing is copied), the text road
// a private copy of the text store (core/buffer/piece_table_copy.h), and the view rows are copied
// when a line filter picks them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/buffer/piece_table_copy.h"

namespace Platform_Files {
struct MappedFileView;
}

struct CsvSortSource {
  // Bytes road: UTF-8 text [bytes, bytes + byteCount), lines ended by LF (a CR before it is not
  // part of the line), kept alive by `mapping`. With loneCrBreaks a CR that no LF follows ends a
  // line too (the text store's rule for a mapped original; a large file's index breaks at LF).
  std::shared_ptr<const Platform_Files::MappedFileView> mapping;
  const unsigned char* bytes = nullptr;
  int64_t byteCount = 0;
  bool loneCrBreaks = false;
  // Text road (no mapping): a private copy of the document's text store.
  std::shared_ptr<const Document_Core::PieceTable> table;
  // View row -> document row; empty: view row i shows document row min(i, lineCount - 1).
  std::vector<int32_t> viewToDoc;
  int64_t rowCount = 1;   // view rows (n)
  int64_t lineCount = 1;  // document lines (m)
  // Bytes road of a file whose line index may still be growing: the rows are the file's lines,
  // counted by the sort itself (rowCount and lineCount are then ignored).
  bool countLines = false;
  std::u16string delimiter = u",";
};

// The document row of a view row of the source (clamped as the grid clamps it).
int64_t CsvSortSourceDocRow(const CsvSortSource& source, int64_t viewRow);

// A second mapping of an open file, shared by everything a sort hands it to; null when the file
// cannot be mapped again at its old size at least.
std::shared_ptr<const Platform_Files::MappedFileView> ShareMappedFile(const Platform_Files::MappedFileView& view);

// True for an unedited mapped text store, which is read as the bytes of its file.
bool IsWholeMappedOriginal(const Document_Core::PieceTable& table);

