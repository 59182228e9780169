// Test material for comparing two roads of a search (bytes against decoded text): a text of
// several scripts, with the characters whose lower case is ASCII (KELVIN SIGN, capital I with dot)
// and those without one (long s, dotless i), NULs, broken UTF-8 and LF, CR LF and lone CR breaks;
// and random regular expressions (literals, classes, alternations, anchors, lookarounds).
#pragma once

#include <random>
#include <string>

namespace QuorvexTest {

std::string MixedScriptText(std::mt19937& rng, int lines);
// One of the words the text is made of (UTF-8).
const char* MixedScriptWord(std::mt19937& rng);
std::u16string RandomFindPattern(std::mt19937& rng);

}  // namespace QuorvexTest
