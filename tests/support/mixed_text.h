// Test material for comparing two roads of a search (bytes against decoded text): a text of
// several scripts, with the characters whose lower case is ASCII (KELVIN SIGN, capital I with dot)
// and those without one (long s, dotless i), NULs, broken UTF-8 and LF, CR LF and lone CR breaks;
// and random regular expressions (literals, classes, alternations, anchors, lookarounds).
#pragma once

#include <random>
#include <string>
#include <vector>

namespace QuorvexTest {

std::string MixedScriptText(std::mt19937& rng, int lines);
// One of the words the text is made of (UTF-8).
const char* MixedScriptWord(std::mt19937& rng);
std::u16string RandomFindPattern(std::mt19937& rng);

// The UTF-8 of one code point.
std::string Utf8Of(char32_t c);
// Runs of bytes the decoder turns away: continuations alone, cut sequences, overlong forms,
// surrogates, code points past U+10FFFF, bytes that begin nothing.
const std::vector<std::string>& IllFormedUtf8Runs();
// Text of `pieces` random pieces: printable ASCII, code points of two, three and four bytes (no
// surrogates), LF, CR LF and lone CR, and, when faultOneIn > 0, about one piece in faultOneIn
// an ill-formed run.
std::string RandomUtf8Text(std::mt19937& rng, size_t pieces, unsigned faultOneIn);

}  // namespace QuorvexTest
