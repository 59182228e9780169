// The paper sizes a report page can have.
//
// Filled once at start-up by RegisterPaperSizes and only read afterwards (GUI thread). A report
// refers to an entry by its key only; the sizes are copied into the definition, so a stored
// definition does not depend on this table. Sizes are portrait: width is the shorter side.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Dbb {

struct PaperSize {
  int64_t id = 0;
  std::u16string key;
  std::u16string label;
  double width = 0;   // points
  double height = 0;  // points
  int64_t inch_based = 0;  // 1 for the sizes defined in inches
};

// The six entries, "a4" … "custom" (id 0, no size), in the order the Page Setup dialog offers
// them. Empty until RegisterPaperSizes runs.
inline std::vector<PaperSize> PaperSizes;

// Fills PaperSizes (again); start-up runs it once before any window opens.
void RegisterPaperSizes();

// The id of the entry whose key equals the trimmed, lower-cased key (the entry copied to *entry
// when given); -1 and nothing copied for no match. "custom" answers 0.
int64_t FindPaperSize(std::u16string_view key, PaperSize* entry);

}  // namespace Dbb
