// Mixed-script texts and random patterns for the tests that compare two roads of a search; see
// mixed_text.h.
#include "tests/support/mixed_text.h"

#include <iterator>

namespace QuorvexTest {
namespace {

// Words of several scripts; some carry the characters whose lower case is ASCII (KELVIN SIGN,
// capital I with dot) or that have none of their own (long s, dotless i).
const char* const kWords[] = {
    "request", "REQUEST", "Handled", "id=0000123", "id=0004567", "status=200", "took", "ms", "\xE2\x84\xAA" "elvin",
    "ke", "KELVIN", "\xC5\xBF" "tra\xC3\x9F" "e", "Stra\xC3\x9F" "e", "\xC4\xB0stanbul", "\xC4\xB1" "rmak", "caf\xC3\xA9",
    "CAF\xC3\x89", "\xCE\xA3\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82", "\xCF\x83\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82",
    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
    "\xF0\x9F\x98\x80" "ok", "\xF0\x90\x90\x80" "des", "\xF0\x90\x90\xA8" "des", "a_b", "x1", "aaaa", "-", "==", "ERROR", "error",
    "Error", "WARN", "\t", "\xEF\xBF\xBD", "end."};
// Bytes that do not decode to what they look like: each becomes one U+FFFD, or (a cut sequence)
// several.
const char* const kBroken[] = {"\xFF", "\x80", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"};

}  // namespace

// Takes one draw from rng. The pointer is to a static literal, so it stays valid and need not be
// freed.
const char* MixedScriptWord(std::mt19937& rng) { return kWords[rng() % std::size(kWords)]; }

// Each line is 0 to 11 words and a break, the last line included; zero or fewer lines give an
// empty string. The same seed gives the same text only while the number and order of draws stay as
// they are.
std::string MixedScriptText(std::mt19937& rng, int lines) {
  std::string out;
  for (int l = 0; l < lines; ++l) {
    const int words = int(rng() % 12);
    for (int w = 0; w < words; ++w) {
      if (w) out += rng() % 9 == 0 ? "" : " ";
      // A broken piece can be mended by its neighbour: E2 82, no space, then 80 reads as the valid
      // U+2080.
      out += rng() % 40 == 0 ? kBroken[rng() % std::size(kBroken)] : kWords[rng() % std::size(kWords)];
      // push_back, because appending "\0" as a C string would add nothing.
      if (rng() % 60 == 0) out.push_back('\0');
    }
    // 0 to 5 gives LF, 6 to 8 CR LF, 9 a lone CR. A lone CR before a wordless line ending in LF
    // becomes one CR LF, so the text can hold fewer breaks than `lines`.
    const unsigned end = rng() % 10;
    out += end < 6 ? "\n" : end < 9 ? "\r\n" : "\r";
  }
  return out;
}


namespace {

// Pieces of random patterns: literals, classes, alternations, anchors, quantifiers, lookarounds.
const char16_t* const kAtoms[] = {
    u"request", u"id=000", u"took", u"ms", u"ERROR", u"\\.", u"=", u"Kelvin", u"straße", u"σ",
    u"ри", u"日本", u"😀", u"[a-z]+", u"[A-Z]\\w*", u"\\d+", u"\\d{2,4}", u"[^ ]+",
    u"\\w+", u"\\s", u"\\S+", u"[а-я]+", u"\\p{L}+", u"\\p{Han}", u".", u".*", u"(?:request|error|WARN)",
    u"(ms|took)", u"^", u"$", u"\\b", u"k", u"s", u"i", u"(?=\\d)", u"(?<!x)", u"x?", u"\\x{212A}", u"[kK]",
    u"\\W", u"(?i:error)", u"\\N", u"[[:digit:]]", u"\\D+", u"e{2}", u"a*?", u"\\uFFFD"};

}  // namespace

// Joins one to four atoms and, one time in five, adds a second such sequence as an alternative.
// The result is not compiled here, so a caller must allow for a pattern its engine refuses, such
// as a*?+.
std::u16string RandomFindPattern(std::mt19937& rng) {
  auto sequence = [&] {
    std::u16string p;
    const int n = 1 + int(rng() % 4);
    for (int i = 0; i < n; ++i) {
      p += kAtoms[rng() % std::size(kAtoms)];
      // The suffix binds to the end of the atom: took+ repeats only the k, and \d+? turns greedy
      // into lazy.
      if (rng() % 6 == 0) p += rng() % 2 ? u"+" : u"?";
    }
    return p;
  };
  std::u16string p = sequence();
  if (rng() % 5 == 0) p += u"|" + sequence();
  return p;
}


// Does not check its range: a surrogate or a value past U+10FFFF comes out as ill-formed bytes, so
// callers keep those away.
std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC gives E2, 82, AC: the top 4 bits, then 6 and 6.
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

const std::vector<std::string>& IllFormedUtf8Runs() {
  // Built once and shared by reference. The last two entries start with a whole character,
  // followed by a stray continuation byte.
  static const std::vector<std::string> runs = {
      "\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xC2", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF",
      "\xE2\x82", "\xF0\x8F\xBF\xBF", "\xF0\x9F\x98", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8", "\xFF",
      "\xC3\xA9\x80", "\xE2\x82\xAC\xAC"};
  return runs;
}

std::string RandomUtf8Text(std::mt19937& rng, size_t pieces, unsigned faultOneIn) {
  std::string s;
  for (size_t k = 0; k < pieces; ++k) {
    // Zero skips the draw as well as the fault; 1 makes every piece ill-formed.
    if (faultOneIn > 0 && rng() % faultOneIn == 0) {
      s += IllFormedUtf8Runs()[rng() % IllFormedUtf8Runs().size()];
      continue;
    }
    const unsigned kind = rng() % 12;
    if (kind < 5) {
      s += char(' ' + rng() % 95);
    } else if (kind < 7) {
      s += Utf8Of(0x80 + rng() % (0x800 - 0x80));
    } else if (kind < 9) {
      char32_t c = 0x800 + rng() % (0x10000 - 0x800);
      // Moves D800..DFFF down to D000..D7FF, still three bytes, without another draw.
      if (c >= 0xD800 && c < 0xE000) c -= 0x800;  // no surrogates
      s += Utf8Of(c);
    } else if (kind == 9) {
      s += Utf8Of(0x10000 + rng() % (0x110000 - 0x10000));
    } else {
      const unsigned end = rng() % 8;
      s += end < 5 ? "\n" : end < 7 ? "\r\n" : "\r";
    }
  }
  return s;
}

}  // namespace QuorvexTest
