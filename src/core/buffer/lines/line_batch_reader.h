// Reading every line of a text store in order, a run of lines at a time.
//
// ReadLineText answers one line: two lookups in the line index, a piece lookup and two walks to
// the line's ends in the mapped bytes, then a decode into its own string. A scan of a whole
// document (a full read, a filter, an export) pays that for every line. LineBatchReader reads a
// run of consecutive lines with one range read: the line starts come from walking the index
// blocks in order, the run's bytes are decoded in one pass into one buffer that is reused, and
// each line is a view into it. A line read this way is exactly the text ReadLineText gives.
//
// Threads: the same as ReadLineText: the table must not change while it is read; each reader
// carries its own locate cache, so several threads may read one table, a reader each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/buffer/mapped/mapped_text.h"

namespace Document_Core {

struct PieceTable;

// One run of lines: line k of the run is document line firstLine + k.
struct LineBatch {
  int64_t firstLine = 0;
  int64_t count = 0;
  // False when part of the run could not be read from the mapped file (it was cut short by
  // another program): those units hold U+FFFD, as ReadLineText gives them.
  bool ok = true;
  std::u16string text;          // the run's units, line breaks included, as in the document
  std::vector<int64_t> starts;  // count + 1 offsets into `text`: line k is [starts[k], starts[k + 1])

  // Line k without its line break (LF, CR LF or a lone CR).
  std::u16string_view Line(int64_t k) const {
    const char16_t* p = text.data() + starts[size_t(k)];
    size_t n = size_t(starts[size_t(k) + 1] - starts[size_t(k)]);
    if (n > 0 && p[n - 1] == u'\n') --n;
    if (n > 0 && p[n - 1] == u'\r') --n;
    return std::u16string_view(p, n);
  }
};

class LineBatchReader {
 public:
  // Reads lines [firstLine, endLine) (endLine < 0: to the last line), clamped to the document.
  explicit LineBatchReader(const PieceTable& pt, int64_t firstLine = 0, int64_t endLine = -1);

  // Reads the next run into `batch` (its buffers are reused): at most `maxLines` lines and about
  // `unitBudget` units, at least one line however long. False when no line is left.
  bool Next(LineBatch& batch, int64_t maxLines = 4096, int64_t unitBudget = 64 * 1024);

  int64_t NextLine() const { return next_; }

 private:
  const PieceTable& pt_;
  MappedLocateCache cache_;
  int64_t next_ = 0;
  int64_t end_ = 0;
};

}  // namespace Document_Core
