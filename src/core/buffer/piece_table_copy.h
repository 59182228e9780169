// A private copy of a text store for reading it on another thread.
//
// The copy owns its pieces; the decoded original, the add buffer's chunks and the line-start
// blocks are shared, as nothing changes them in place (the table's open chunk of typed text is
// sealed for it, the table's next insert opens a new one); a mapped original is mapped once more.
// An edit, a reload or closing the tab never touches what a worker reads through it. GUI thread.
#pragma once

#include <memory>

namespace Document_Core {

struct PieceTable;

// Null when a mapped original cannot be mapped again. Its cost grows with the pieces and the line
// blocks, not with the document.
std::shared_ptr<const PieceTable> CopyTextStoreForReading(PieceTable& table);

}  // namespace Document_Core
