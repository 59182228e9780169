// Occurrences of a find text for the line search; see line_candidates.h.
#include "search/editor/filter/line_candidates.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/buffer/buffer_find.h"
#include "core/buffer/mapped/mapped_find.h"
#include "core/document/session/editor_session.h"
#include "core/text/byte_literal.h"
#include "core/text/regex/regex_bytes.h"
#include "core/text/regex/regex_literal.h"
#include "core/text/text_utf.h"
#include "platform/os/files/mapped_file.h"
#include "view/wiring/view_calls.h"

namespace {

// A backward search over the mapping looks at this many bytes at a time, from the end.
constexpr int64_t kBackwardBlockBytes = int64_t(4) << 20;
// A shorter required literal of an expression occurs too often to be worth looking for.
constexpr size_t kMinRegexLiteralUnits = 2;
// An expression's block form is run over about this many bytes of whole lines at a time.
constexpr int64_t kRegexBlockBytes = int64_t(1) << 20;

}  // namespace

LineCandidates::LineCandidates() = default;
LineCandidates::~LineCandidates() = default;

void LineCandidates::Reset() {
  session_ = nullptr;
  bytes_.reset();
  blocks_.reset();
  lineByLineFrom_ = lineByLineTo_ = -1;
}

bool LineCandidates::Prepare(EditorSession* s, const std::u16string& needle, int matchCase) {
  Reset();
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
  if (literal.size() >= kMinRegexLiteralUnits) return Prepare(s, literal, matchCase);
  Reset();
  if (!s || pattern.empty() || IsSideBySideDiffActive() || !IsMappedLargeFile(s)) return false;
  if (!Document_Core::BlockPrefilterSafe(pattern) || !PatternFitsByteRegex(pattern)) return false;
  auto blocks = std::make_unique<ByteRegex>();
  const int64_t flags = matchCase ? Document_Core::kFindMatchCase : 0;
  if (!blocks->Compile(pattern, Document_Core::RegexCaseOption(flags), true) || !blocks->HasBlockForm()) return false;
  blocks_ = std::move(blocks);
  session_ = s;
  return true;
}

int64_t LineCandidates::Next(int64_t from, int64_t to) {
  if (!session_ || to <= from) return -1;
  if (blocks_) return NextInBlocks(from, to);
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
  if (!bytes_ && !blocks_) {
    std::vector<int64_t> found;
    if (Document_Core::FindInRange(&session_->text, needle_, matchCase_, 0, from, to, found, 0, 1, 1) <= 0) return -1;
    return found.back();
  }
  // Block by block from the end; inside a block the occurrences are found forwards and the last
  // one kept.
  for (int64_t blockEnd = to; blockEnd > from;) {
    const int64_t blockStart = std::max(from, blockEnd - kBackwardBlockBytes);
    const int64_t aligned = AlignedBlockStart(blockStart, from);
    int64_t last = -1;
    for (int64_t at = aligned; at < blockEnd;) {
      const int64_t hit = Next(at, blockEnd);
      if (hit < 0) break;
      last = hit;
      at = After(hit, blockEnd);
    }
    if (last >= 0) return last;
    blockEnd = aligned;
  }
  return -1;
}

int64_t LineCandidates::After(int64_t hit, int64_t to) const {
  if (!blocks_) return hit + 1;
  // The block form must start at a line start: the next one.
  const MappedLineIndex& index = session_->largeIndex;
  const unsigned char* text = index.view.viewAddress;
  const int64_t lo = index.textStart, end = std::min(lo + to, index.view.size);
  int64_t next = end - lo;
  Platform_Files::GuardedMappedRead([&] {
    const void* lf = std::memchr(text + lo + hit, '\n', size_t(std::max<int64_t>(0, end - lo - hit)));
    if (lf) next = static_cast<const unsigned char*>(lf) - text - lo + 1;
  });
  return next;
}

int64_t LineCandidates::AlignedBlockStart(int64_t pos, int64_t floor) const {
  if (!blocks_ || pos <= floor) return pos;
  const MappedLineIndex& index = session_->largeIndex;
  const unsigned char* text = index.view.viewAddress + index.textStart;
  int64_t start = floor;
  Platform_Files::GuardedMappedRead([&] {
    for (int64_t i = pos; i > floor; --i)
      if (text[i - 1] == '\n') {
        start = i;
        break;
      }
  });
  return start;
}

int64_t LineCandidates::NextInBlocks(int64_t from, int64_t to) {
  const MappedLineIndex& index = session_->largeIndex;
  const unsigned char* text = index.view.viewAddress;
  const int64_t lo = index.textStart, hi = index.view.size;
  if (!text || hi <= lo) return -1;
  int64_t at = std::clamp(lo + from, lo, hi);
  const int64_t z = std::clamp(lo + to, lo, hi);
  if (at >= lineByLineFrom_ && at < lineByLineTo_) return at < z ? at - lo : -1;
  int64_t found = -1;
  const bool readable = Platform_Files::GuardedMappedRead([&] {
    while (at < z) {
      int64_t end = std::min(hi, at + kRegexBlockBytes);
      if (end < hi) {
        const void* lf = std::memchr(text + end, '\n', size_t(hi - end));
        end = lf ? static_cast<const unsigned char*>(lf) - text + 1 : hi;
      }
      const std::string_view block(reinterpret_cast<const char*>(text + at), size_t(end - at));
      // A CR LF ends one line in the file's lines but the block form sees two breaks, and the 8-bit build
      // takes only well-formed UTF-8: such blocks are looked at line by line.
      if (block.find('\r') != std::string_view::npos || Utf8FirstInvalid(block) >= 0) {
        lineByLineFrom_ = at;
        lineByLineTo_ = end;
        found = at;
        return;
      }
      int64_t s = 0, e = 0;
      const int rc = blocks_->MatchBlock(text + at, end - at, 0, &s, &e);
      if (rc < 0) {  // a limit: the wrapper decides line by line
        lineByLineFrom_ = at;
        lineByLineTo_ = end;
        found = at;
        return;
      }
      if (rc == 1) {
        found = at + s;
        return;
      }
      at = end;
    }
  });
  if (!readable || found < 0 || found >= z) return -1;
  return found - lo;
}
