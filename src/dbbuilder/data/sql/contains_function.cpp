// dbb_contains (see contains_function.h).
#include "dbbuilder/data/sql/contains_function.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/text/text_utf.h"

namespace Dbb {

namespace {

unsigned char FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// One character as the library's LIKE reads it: a byte below 0xC0 alone, a lead byte with every
// continuation byte after it; what decodes below 0x80, to a surrogate or to U+FFFE/U+FFFF is
// U+FFFD. ASCII letters come back folded to lower case.
uint32_t ReadLikeChar(const unsigned char*& p, const unsigned char* end) {
  uint32_t c = *p++;
  if (c >= 0xC0) {
    static const unsigned char kLeadBits[64] = {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
        0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00};
    c = kLeadBits[c - 0xC0];
    while (p < end && (*p & 0xC0) == 0x80) c = (c << 6) + (0x3F & *p++);
    if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE) c = 0xFFFD;
    return c;
  }
  return FoldAscii(static_cast<unsigned char>(c));
}

std::vector<uint32_t> LikeChars(const unsigned char* p, const unsigned char* end) {
  std::vector<uint32_t> chars;
  while (p < end) chars.push_back(ReadLikeChar(p, end));
  return chars;
}

// The needle as the pattern '%needle%' reads: the pattern ends at a NUL, so a needle holding
// one matches only at the value's end, the part before the NUL.
struct Needle {
  std::string folded;            // the bytes, ASCII letters in lower case
  std::vector<uint32_t> chars;   // decoded, for a needle that is not all ASCII
  bool ascii = true;
  bool atEndOnly = false;
  bool numberMayHold = true;     // a number's text can hold it (digits, sign, point, exponent, Inf)
  bool tooLong = false;
};

Needle MakeNeedle(sqlite3_context* ctx, const unsigned char* text, int bytes) {
  Needle n;
  // The pattern's length: the needle, an escape before each '%', '_' and '\', and two '%'.
  int64_t patternBytes = int64_t(bytes) + 2;
  for (int i = 0; i < bytes; ++i)
    if (text[i] == '%' || text[i] == '_' || text[i] == '\\') ++patternBytes;
  n.tooLong = patternBytes > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
  const void* nul = std::memchr(text, 0, size_t(bytes));
  const size_t used = nul ? size_t(static_cast<const unsigned char*>(nul) - text) : size_t(bytes);
  n.atEndOnly = nul != nullptr;
  n.folded.reserve(used);
  for (size_t i = 0; i < used; ++i) {
    const unsigned char c = FoldAscii(text[i]);
    if (c >= 0x80) n.ascii = false;
    if (!std::memchr("0123456789+-.einfa", c, 18)) n.numberMayHold = false;
    n.folded += char(c);
  }
  if (!n.ascii) n.chars = LikeChars(text, text + used);
  return n;
}

// The needle kept with the statement (made once), else in `local`; null for a NULL needle.
const Needle* PrepareNeedle(sqlite3_context* ctx, sqlite3_value* arg, Needle& local) {
  if (const auto* kept = static_cast<const Needle*>(sqlite3_get_auxdata(ctx, 0))) return kept;
  const unsigned char* text = sqlite3_value_text(arg);
  if (!text) return nullptr;
  const int bytes = sqlite3_value_bytes(arg);
  sqlite3_set_auxdata(ctx, 0, new Needle(MakeNeedle(ctx, text, bytes)), [](void* p) { delete static_cast<Needle*>(p); });
  // The library may drop it at once (a needle that is not a constant); then it is made each call.
  if (const auto* kept = static_cast<const Needle*>(sqlite3_get_auxdata(ctx, 0))) return kept;
  local = MakeNeedle(ctx, text, bytes);
  return &local;
}

bool HoldsAscii(const Needle& n, const unsigned char* p, size_t len) {
  const size_t m = n.folded.size();
  if (m > len) return false;
  const auto* needle = reinterpret_cast<const unsigned char*>(n.folded.data());
  const auto sameAt = [&](size_t at) {
    for (size_t j = 0; j < m; ++j)
      if (FoldAscii(p[at + j]) != needle[j]) return false;
    return true;
  };
  if (n.atEndOnly) return sameAt(len - m);
  if (m == 0) return true;
  const unsigned char first = needle[0];
  for (size_t i = 0, last = len - m; i <= last; ++i)
    if (FoldAscii(p[i]) == first && sameAt(i)) return true;
  return false;
}

bool HoldsChars(const Needle& n, const unsigned char* p, size_t len) {
  const std::vector<uint32_t> text = LikeChars(p, p + len);
  const size_t m = n.chars.size();
  if (m > text.size()) return false;
  if (n.atEndOnly) return std::equal(n.chars.begin(), n.chars.end(), text.end() - std::ptrdiff_t(m));
  for (size_t i = 0; i + m <= text.size(); ++i)
    if (std::equal(n.chars.begin(), n.chars.end(), text.begin() + std::ptrdiff_t(i))) return true;
  return false;
}

bool Holds(const Needle& n, const unsigned char* p, size_t len) {
  return n.ascii ? HoldsAscii(n, p, len) : HoldsChars(n, p, len);
}

// The library's text for a real that is a binary fraction of at most 15 significant decimal
// digits between 1e-4 and 1e15, which it writes exactly ("4711.0", "1177.75", "-0.0625");
// false for any other real (the library then writes it).
bool PlainRealText(double d, char* out, size_t* outLen) {
  if (!std::isfinite(d) || d == 0) return false;
  const double a = std::fabs(d);
  if (a < 1e-4 || a >= 1e15) return false;
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  const int biased = int((bits >> 52) & 0x7FF);
  if (biased == 0) return false;
  uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
  int exponent = biased - 1075;  // d = mantissa * 2^exponent
  const int zeros = __builtin_ctzll(mantissa);
  mantissa >>= zeros;
  exponent += zeros;
  char* o = out;
  if (d < 0) *o++ = '-';
  if (exponent >= 0) {  // an integer below 1e15
    o = std::to_chars(o, out + 40, mantissa << exponent).ptr;
    *o++ = '.';
    *o++ = '0';
    *outLen = size_t(o - out);
    return true;
  }
  const int places = -exponent;  // d = mantissa * 5^places / 10^places, exactly
  if (places > 27) return false;
  unsigned __int128 scaled = mantissa;
  for (int i = 0; i < places; ++i) scaled *= 5;
  static constexpr uint64_t kLimit = 1'000'000'000'000'000ULL;  // 15 digits
  if (scaled >= kLimit) return false;
  const uint64_t digits = uint64_t(scaled);
  uint64_t unit = 1;
  for (int i = 0; i < places; ++i) unit *= 10;
  o = std::to_chars(o, out + 40, digits / unit).ptr;
  *o++ = '.';
  char fraction[32];
  const auto f = std::to_chars(fraction, fraction + sizeof fraction, digits % unit).ptr;
  const int written = int(f - fraction);
  for (int i = written; i < places; ++i) *o++ = '0';
  std::memcpy(o, fraction, size_t(written));
  o += written;
  *outLen = size_t(o - out);
  return true;
}

// A library built so makes LIKE false whenever a side is a blob.
bool LikeFailsOnBlobs() {
  static const bool fails = sqlite3_compileoption_used("LIKE_DOESNT_MATCH_BLOBS") != 0;
  return fails;
}

// 1 when the value holds the needle, 0 when not, -1 for NULL.
int ValueHolds(const Needle& n, sqlite3_value* v) {
  char number[48];
  size_t len = 0;
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return -1;
    case SQLITE_INTEGER:
      if (!n.numberMayHold) return 0;
      len = size_t(std::to_chars(number, number + sizeof number, sqlite3_value_int64(v)).ptr - number);
      return Holds(n, reinterpret_cast<const unsigned char*>(number), len) ? 1 : 0;
    case SQLITE_FLOAT:
      if (!n.numberMayHold) return 0;
      if (PlainRealText(sqlite3_value_double(v), number, &len))
        return Holds(n, reinterpret_cast<const unsigned char*>(number), len) ? 1 : 0;
      break;
    case SQLITE_BLOB:
      if (LikeFailsOnBlobs()) return 0;
      break;
    default:
      break;
  }
  const unsigned char* text = sqlite3_value_text(v);
  if (!text) return -1;
  const size_t bytes = size_t(sqlite3_value_bytes(v));
  const void* nul = std::memchr(text, 0, bytes);
  len = nul ? size_t(static_cast<const unsigned char*>(nul) - text) : bytes;
  return Holds(n, text, len) ? 1 : 0;
}

void Contains(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_BLOB && LikeFailsOnBlobs()) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  Needle local;
  const Needle* n = PrepareNeedle(ctx, argv[0], local);
  if (!n) {
    sqlite3_result_null(ctx);
    return;
  }
  if (n->tooLong) {
    sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
    return;
  }
  bool sawNull = false;
  for (int i = 1; i < argc; ++i) {
    const int holds = ValueHolds(*n, argv[i]);
    if (holds == 1) {
      sqlite3_result_int(ctx, 1);
      return;
    }
    sawNull = sawNull || holds < 0;
  }
  if (sawNull)
    sqlite3_result_null(ctx);
  else
    sqlite3_result_int(ctx, 0);
}

}  // namespace

int RegisterContainsFunction(sqlite3* db) {
  if (!db) return SQLITE_MISUSE;
  return sqlite3_create_function_v2(db, Utf16ToUtf8(kDbContainsFunction).c_str(), -1,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, Contains,
                                    nullptr, nullptr, nullptr);
}

}  // namespace Dbb
