/*
 * Brackets the longest fitting prefix by doubling, then bisects the bracket, measuring in the
 * current drawing font.
 */
#include "dbbuilder/ui/grid/fitting_text.h"

#include "platform/ui/drawing/ui_drawing.h"

namespace Dbb {

size_t FittingPrefixLength(const std::u16string& text, const std::u16string& suffix, int width) {
  auto fits = [&](size_t n) { return Ui::TextWidth(text.substr(0, n) + suffix) <= width; };
  size_t lo = 0, hi = text.size();  // the answer lies in [lo, hi]
  for (size_t n = 16; n < text.size(); n *= 2) {
    if (!fits(n)) {
      hi = n - 1;
      break;
    }
    lo = n;
  }
  if (lo == 0 && !fits(0)) return 0;
  while (lo < hi) {
    // Rounded up so the loop ends: with lo 4 and hi 5, rounding down would repeat 4 forever.
    const size_t mid = lo + (hi - lo + 1) / 2;
    if (fits(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  if (lo > 0 && lo < text.size() && (text[lo - 1] & 0xFC00) == 0xD800) --lo;
  return lo;
}

}  // namespace Dbb
