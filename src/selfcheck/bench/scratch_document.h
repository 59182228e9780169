// A private document of the text store for the timing probes, freed at the end of its scope.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/buffer/piece_table.h"

struct ScratchDocument {
  std::unique_ptr<Document_Core::PieceTable> pt = std::make_unique<Document_Core::PieceTable>();
  ScratchDocument() = default;
  ScratchDocument(const ScratchDocument&) = delete;
  ScratchDocument& operator=(const ScratchDocument&) = delete;
  ~ScratchDocument() { Document_Core::Free(*pt); }
};

// The lines of text of the file at path, as `wc -l` counts a file that ends in a line break: the
// document's lines without the empty one after a final break. 0 when it cannot be opened.
int64_t DatasetLineCount(const std::string& path);
