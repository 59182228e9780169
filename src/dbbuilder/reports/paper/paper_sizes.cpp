// The paper size table; see paper_sizes.h.
#include "dbbuilder/reports/paper/paper_sizes.h"

#include "core/text/ascii_text.h"

namespace Dbb {

// Rebuilds the paper table by assigning the whole list, so a second call leaves no duplicates, and
// searches it linearly by key.
void RegisterPaperSizes() {
  PaperSizes = {
      {1, u"a4", u"A4", 595.28, 841.89, 0},
      {2, u"letter", u"Letter", 612, 792, 1},
      {3, u"legal", u"Legal", 612, 1008, 1},
      {4, u"a5", u"A5", 419.53, 595.28, 0},
      {5, u"tabloid", u"Tabloid (11x17)", 792, 1224, 1},
      {0, u"custom", u"Custom", 0, 0, 0},
  };
}

int64_t FindPaperSize(std::u16string_view key, PaperSize* entry) {
  const std::u16string wanted = AsciiLowerCopy(TrimBlanks(key));
  for (const PaperSize& paper : PaperSizes) {
    // The keys in the table are lower case already, so only the argument needs folding: " A4 "
    // finds "a4".
    if (paper.key != wanted) continue;
    if (entry) *entry = paper;
    return paper.id;
  }
  return -1;
}

}  // namespace Dbb
