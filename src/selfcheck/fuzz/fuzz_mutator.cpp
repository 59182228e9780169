// The mutations; see fuzz_mutator.h.
#include "selfcheck/fuzz/fuzz_mutator.h"

#include <algorithm>

#include "selfcheck/fuzz/fuzz_random.h"
#include "selfcheck/fuzz/fuzz_target.h"

namespace {

// Changes a byte string by small random edits while holding it to the size limit. FuzzMutate picks
// a corpus entry and a number of edits, then passes the string through FuzzApplyEdit once per
// edit, so each edit works on the result of the one before. The order and number of draws are part
// of what a seed reproduces.
constexpr int64_t kMax = kFuzzMaxInputBytes;

int64_t Size(const std::string& s) { return int64_t(s.size()); }

// A position inside the input (0 .. size - 1); the input is not empty.
int64_t Inside(const std::string& s) { return FuzzR(Size(s) - 1); }

// Clips the piece to the room left: at 4090 bytes a 10-byte token loses its last 4. The position
// may equal the size, which appends; beyond it std::string::insert throws.
void Insert(std::string& s, int64_t at, const std::string& piece) {
  const int64_t room = kMax - Size(s);
  if (room <= 0) return;
  s.insert(size_t(at), piece, 0, size_t(std::min<int64_t>(room, Size(piece))));
}

std::string RandomBytes(int64_t count) {
  std::string bytes;
  for (int64_t k = 0; k < count; ++k) bytes.push_back(char(FuzzR(255)));
  return bytes;
}

}  // namespace

std::string FuzzApplyEdit(std::string s, FuzzEdit edit, const std::vector<std::string>& corpus,
                          const std::vector<std::string>& dictionary) {
  const bool empty = s.empty();
  // Inside() needs at least one byte, and the token and splice cases index into their lists, so
  // these are ruled out before the switch.
  if ((empty && edit != FuzzEdit::InsertBytes && edit != FuzzEdit::InsertToken && edit != FuzzEdit::Splice) ||
      (edit == FuzzEdit::InsertToken && dictionary.empty()) || (edit == FuzzEdit::Splice && corpus.empty())) {
    edit = FuzzEdit::InsertBytes;
  }
  switch (edit) {
    case FuzzEdit::FlipBit: {
      const int64_t at = Inside(s);
      s[size_t(at)] = char(static_cast<unsigned char>(s[size_t(at)]) ^ (1u << FuzzR(7)));
      break;
    }
    case FuzzEdit::SetByte:
      s[size_t(Inside(s))] = char(FuzzR(255));
      break;
    case FuzzEdit::InsertBytes: {
      const int64_t at = FuzzR(Size(s));
      Insert(s, at, RandomBytes(FuzzR(15) + 1));
      break;
    }
    case FuzzEdit::Delete: {
      const int64_t at = Inside(s);
      // The cut stays inside the string: with size 10 and position 7 the draw is 0 .. 2, so 1 to 3
      // bytes go.
      const int64_t length = FuzzR(std::min<int64_t>(15, Size(s) - at - 1)) + 1;
      s.erase(size_t(at), size_t(length));
      break;
    }
    case FuzzEdit::RepeatRun: {
      const int64_t at = Inside(s);
      const int64_t length = FuzzR(std::min<int64_t>(15, Size(s) - at - 1)) + 1;
      const std::string piece = s.substr(size_t(at), size_t(length));
      std::string run;
      // Stops once the run alone could fill an input; Insert trims what is left over.
      for (int64_t k = FuzzR(1023) + 1; k > 0 && Size(run) < kMax; --k) run += piece;
      Insert(s, at, run);
      break;
    }
    case FuzzEdit::Splice: {
      const std::string& other = corpus[size_t(FuzzR(int64_t(corpus.size()) - 1))];
      const int64_t keep = FuzzR(Size(s));
      const int64_t from = FuzzR(Size(other));
      // Both cuts may fall at an end, so either half can be empty. Two full entries can join to
      // 8192 bytes, which the resize after the switch brings back to the limit.
      s = s.substr(0, size_t(keep)) + other.substr(size_t(from));
      break;
    }
    case FuzzEdit::InsertToken: {
      const std::string& token = dictionary[size_t(FuzzR(int64_t(dictionary.size()) - 1))];
      Insert(s, FuzzR(Size(s)), token);
      break;
    }
    case FuzzEdit::Count:
      break;
  }
  if (Size(s) > kMax) s.resize(size_t(kMax));
  return s;
}

std::string FuzzMutate(const std::vector<std::string>& corpus, const std::vector<std::string>& dictionary) {
  std::string input = corpus.empty() ? std::string() : corpus[size_t(FuzzR(int64_t(corpus.size()) - 1))];
  for (int64_t edits = FuzzR(3) + 1; edits > 0; --edits) {
    // FuzzR includes its upper bound, so the - 1 keeps Count from being drawn.
    const auto edit = static_cast<FuzzEdit>(FuzzR(int64_t(FuzzEdit::Count) - 1));
    input = FuzzApplyEdit(std::move(input), edit, corpus, dictionary);
  }
  return input;
}
