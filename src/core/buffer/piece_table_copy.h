// A private copy of a text store for reading it on another thread.
//
// The copy owns its pieces and the add buffer's open chunk; the decoded original, the add
// buffer's sealed chunks and the line-start blocks are shared, as nothing changes them in place;
// a mapped original is mapped once more. An edit, a reload or closing the tab never touches what
// a worker reads through it.
#pragma once

#include <memory>

namespace Document_Core {

struct PieceTable;

// Null when a mapped original cannot be mapped again. Its cost grows with the pieces, the line
// blocks and the text typed since the last large insert, not with the document.
std::shared_ptr<const PieceTable> CopyTextStoreForReading(const PieceTable& table);

}  // namespace Document_Core
