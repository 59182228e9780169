// Occurrences of a find text for the line search; see line_candidates.h.
#include "search/line_candidates.h"

#include <algorithm>
#include <vector>

#include "core/buffer/buffer_find.h"
#include "core/document/editor_session.h"
#include "core/text/byte_literal.h"
#include "core/text/regex_literal.h"
#include "platform/os/mapped_file.h"
#include "view/view_calls.h"

namespace {

// A backward search over the mapping looks at this many bytes at a time, from the end.
constexpr int64_t kBackwardBlockBytes = int64_t(4) << 20;
// A shorter required literal of an expression occurs too often to be worth looking for.
constexpr size_t kMinRegexLiteralUnits = 2;

}  // namespace

LineCandidates::LineCandidates() = default;
LineCandidates::~LineCandidates() = default;

bool LineCandidates::Prepare(EditorSession* s, const std::u16string& needle, int matchCase) {
  session_ = nullptr;
  bytes_.reset();
  if (!s || needle.empty() || IsSideBySideDiffActive()) return false;
  if (IsMappedLargeFile(s)) {
    auto literal = std::make_unique<ByteLiteral>();
    if (!PrepareByteLiteral(needle, matchCase, *literal) || !literal->usable) return false;
    bytes_ = std::move(literal);
  }
  session_ = s;
  needle_ = needle;
  matchCase_ = matchCase ? 1 : 0;
  return true;
}

bool LineCandidates::PrepareRegex(EditorSession* s, const std::u16string& pattern, int matchCase) {
  const std::u16string literal = RegexRequiredLiteral(pattern, matchCase == 0);
  if (literal.size() < kMinRegexLiteralUnits) {
    session_ = nullptr;
    bytes_.reset();
    return false;
  }
  return Prepare(s, literal, matchCase);
}

int64_t LineCandidates::Next(int64_t from, int64_t to) {
  if (!session_ || to <= from) return -1;
  if (!bytes_) {
    std::vector<int64_t> found;
    if (Document_Core::FindInRange(&session_->text, needle_, matchCase_, 0, from, to, found, 1, 0, 1) <= 0) return -1;
    return found.front();
  }
  if (bytes_->never) return -1;
  const MappedLineIndex& index = session_->largeIndex;
  const unsigned char* text = index.view.viewAddress;
  const int64_t lo = index.textStart, hi = index.view.size;
  if (!text || hi <= lo) return -1;
  int64_t at = -1;
  Platform_Files::GuardedMappedRead([&] {
    int64_t end = 0;
    at = FindByteLiteral(*bytes_, text, lo, hi, std::clamp(lo + from, lo, hi), std::clamp(lo + to, lo, hi), &end);
  });
  return at < 0 ? -1 : at - lo;
}

int64_t LineCandidates::Last(int64_t from, int64_t to) {
  if (!session_ || to <= from) return -1;
  if (!bytes_) {
    std::vector<int64_t> found;
    if (Document_Core::FindInRange(&session_->text, needle_, matchCase_, 0, from, to, found, 0, 1, 1) <= 0) return -1;
    return found.back();
  }
  // Block by block from the end; inside a block the occurrences are found forwards and the last
  // one kept.
  for (int64_t blockEnd = to; blockEnd > from;) {
    const int64_t blockStart = std::max(from, blockEnd - kBackwardBlockBytes);
    int64_t last = -1;
    for (int64_t at = blockStart;;) {
      const int64_t hit = Next(at, blockEnd);
      if (hit < 0) break;
      last = hit;
      at = hit + 1;
    }
    if (last >= 0) return last;
    blockEnd = blockStart;
  }
  return -1;
}
