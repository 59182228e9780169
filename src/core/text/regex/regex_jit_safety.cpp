// Quantified assertions in a pattern; see regex_jit_safety.h.
#include "core/text/regex/regex_jit_safety.h"

#include <vector>

namespace {

bool StartsWith(std::u16string_view text, size_t at, std::u16string_view prefix) {
  return text.substr(at, prefix.size()) == prefix;
}

// The closing brace is not looked for: a digit or comma after "{" is enough, so "{2}" and "{,3}"
// count while "{x}" does not.
bool IsQuantifierAt(std::u16string_view p, size_t i) {
  if (i >= p.size()) return false;
  if (p[i] == u'*' || p[i] == u'+' || p[i] == u'?') return true;
  return p[i] == u'{' && i + 1 < p.size() && ((p[i + 1] >= u'0' && p[i + 1] <= u'9') || p[i + 1] == u',');
}

// The index just past the character class that opens at p[i] == '['.
size_t SkipClass(std::u16string_view p, size_t i) {
  ++i;
  if (i < p.size() && p[i] == u'^') ++i;
  if (i < p.size() && p[i] == u']') ++i;  // a leading "]" is a member
  while (i < p.size() && p[i] != u']') {
    if (p[i] == u'\\') {
      i += 2;
    } else if (p[i] == u'[' && i + 1 < p.size() && p[i + 1] == u':') {
      const size_t end = p.find(u":]", i + 2);
      i = end == std::u16string_view::npos ? i + 1 : end + 2;
    } else {
      ++i;
    }
  }
  // An unclosed class gives an index past p.size(), which ends the caller's loop; it must be
  // checked against the size before it is used.
  return i + 1;
}

}  // namespace

// Keeps a stack of open groups and decides at each ")", when it is known what the group held. In
// "((?=a)b)+" the inner ")" at 5 is followed by "b", so only the outer group is marked; its ")" at
// 7 is followed by "+", and the answer is true.
bool QuantifiesAnAssertion(std::u16string_view p) {
  struct Group {
    bool assertion;
    bool holdsAssertion = false;
  };
  std::vector<Group> open;
  for (size_t i = 0; i < p.size();) {
    const char16_t c = p[i];
    // Tested before the brackets, so that "\(" opens no group and "\[" no class.
    if (c == u'\\') {
      if (StartsWith(p, i, u"\\Q")) {
        const size_t end = p.find(u"\\E", i + 2);
        i = end == std::u16string_view::npos ? p.size() : end + 2;
      } else {
        i += 2;
      }
    } else if (c == u'[') {
      i = SkipClass(p, i);
    } else if (c == u'(' && StartsWith(p, i, u"(?#")) {
      const size_t end = p.find(u')', i);
      i = end == std::u16string_view::npos ? p.size() : end + 1;
    } else if (c == u'(') {
      const bool assertion = StartsWith(p, i, u"(?=") || StartsWith(p, i, u"(?!") || StartsWith(p, i, u"(?<=") ||
                             StartsWith(p, i, u"(?<!");
      open.push_back({assertion});
      ++i;
    } else if (c == u')') {
      ++i;
      // A stray ")" has no group to pop.
      if (open.empty()) continue;
      const Group g = open.back();
      open.pop_back();
      const bool holds = g.assertion || g.holdsAssertion;
      if (holds && IsQuantifierAt(p, i)) return true;
      // Passed up one level per close, so an assertion reaches every group around it, however
      // deep.
      if (holds && !open.empty()) open.back().holdsAssertion = true;
    } else {
      ++i;
    }
  }
  return false;
}
