// SQL LIKE, ignoring case: "%" stands for any run of characters (the empty one too) and "_" for
// any one character, wherever they stand; every other character stands for itself; the whole
// value must match.
//
// A filter that tests one pattern against many values compiles it once (lower-cased and cut at
// its percent signs) and matches each value against the pieces; nothing is built per value but
// the value's own lower case. A compiled pattern is only read while matching, so any number of
// threads may share one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct LikePattern {
  bool hasPercent = false;
  bool hasUnderscore = false;           // "_" in the pattern: pieces compare with it as any character
  std::u16string whole;                 // without a "%": the lower-cased pattern itself
  std::u16string head, tail;            // before the first and after the last "%"
  std::vector<std::u16string> middle;   // the non-empty pieces between them, in order
};

LikePattern CompileLikePattern(std::u16string_view pattern);
// 1 when the already lower-cased value matches, else 0.
int MatchLikeLowered(const LikePattern& like, std::u16string_view loweredValue);
// 1 on a match, else 0 (compiles the pattern; for one-off tests).
int MatchLikePattern(const std::u16string& value, const std::u16string& pattern);
