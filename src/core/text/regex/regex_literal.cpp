// The required literal of a pattern; see regex_literal.h.
#include "core/text/regex/regex_literal.h"

namespace {

bool IsAsciiAlnum(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Whether a character may join a literal searched ignoring ASCII case only.
bool CaselessSafe(char16_t c) {
  if (c >= 0x80) return false;
  const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
  return lower != u'k' && lower != u's';
}

// Skips a character class starting at p[i] == '['; the index after its ']', or npos.
size_t SkipClass(std::u16string_view p, size_t i) {
  ++i;
  if (i < p.size() && p[i] == u'^') ++i;
  if (i < p.size() && p[i] == u']') ++i;  // a ']' first is a member
  while (i < p.size()) {
    const char16_t c = p[i];
    if (c == u'\\') {
      i += 2;
    } else if (c == u'[' && i + 1 < p.size() && p[i + 1] == u':') {
      const size_t close = p.find(u":]", i + 2);
      if (close == std::u16string_view::npos) return std::u16string_view::npos;
      i = close + 2;
    } else if (c == u']') {
      return i + 1;
    } else {
      ++i;
    }
  }
  return std::u16string_view::npos;
}

// Skips a group starting at p[i] == '('; the index after its ')', or npos (unbalanced).
size_t SkipGroup(std::u16string_view p, size_t i) {
  int depth = 0;
  while (i < p.size()) {
    const char16_t c = p[i];
    if (c == u'\\') {
      if (i + 1 < p.size() && p[i + 1] == u'Q') return std::u16string_view::npos;
      i += 2;
    } else if (c == u'[') {
      i = SkipClass(p, i);
      if (i == std::u16string_view::npos) return i;
    } else if (c == u'(') {
      ++depth;
      ++i;
    } else if (c == u')') {
      ++i;
      if (--depth == 0) return i;
    } else {
      ++i;
    }
  }
  return std::u16string_view::npos;
}

// Whether the group at p[i] == '(' is one whose opening does not change how the rest matches.
bool PlainGroupOpening(std::u16string_view p, size_t i) {
  const std::u16string_view rest = p.substr(i + 1);
  if (rest.empty() || rest[0] != u'?') return rest.empty() || rest[0] != u'*';  // "(*VERB" changes things
  for (std::u16string_view ok : {u"?:", u"?=", u"?!", u"?<=", u"?<!", u"?>", u"?'", u"?P<"}) {
    if (rest.substr(0, ok.size()) == ok) return true;
  }
  // "(?<name>" but not the lookbehinds above.
  return rest.size() >= 3 && rest[1] == u'<' && rest[2] != u'=' && rest[2] != u'!';
}

// Skips a quantifier at p[i]; the index after it (and after a lazy or possessive mark), or i when
// there is none there. Sets *bad for a brace that is not a quantifier PCRE2 would read alike.
size_t SkipQuantifier(std::u16string_view p, size_t i, bool* bad) {
  if (i >= p.size()) return i;
  size_t j = i;
  if (p[j] == u'*' || p[j] == u'+' || p[j] == u'?') {
    ++j;
  } else if (p[j] == u'{') {
    size_t k = j + 1;
    while (k < p.size() && ((p[k] >= u'0' && p[k] <= u'9') || p[k] == u',' || p[k] == u' ')) ++k;
    if (k >= p.size() || p[k] != u'}' || k == j + 1) {
      *bad = true;  // a literal brace, or a form this reader does not know
      return i;
    }
    j = k + 1;
  } else {
    return i;
  }
  if (j < p.size() && (p[j] == u'?' || p[j] == u'+')) ++j;
  return j;
}

}  // namespace

std::u16string RegexRequiredLiteral(std::u16string_view p, bool caseless) {
  std::u16string best, run;
  auto endRun = [&] {
    if (run.size() > best.size()) best = run;
    run.clear();
  };
  size_t i = 0;
  while (i < p.size()) {
    const char16_t c = p[i];
    // One item: a literal character (appended to `run`), or something that ends the run.
    bool literal = false;
    char16_t ch = 0, low = 0;  // low: the second half when the character is a surrogate pair
    size_t next = i + 1;
    switch (c) {
      case u'|':
      case u')':
        return u"";  // top-level alternation (or a stray parenthesis): no literal is required
      case u'(':
        if (!PlainGroupOpening(p, i)) return u"";
        next = SkipGroup(p, i);
        if (next == std::u16string_view::npos) return u"";
        break;
      case u'[':
        next = SkipClass(p, i);
        if (next == std::u16string_view::npos) return u"";
        break;
      case u'.':
      case u'^':
      case u'$':
        break;
      case u'*':
      case u'+':
      case u'?':
      case u'{':
        return u"";  // a quantifier with nothing before it (or a literal brace): not read here
      case u'\\': {
        if (i + 1 >= p.size()) return u"";
        const char16_t e = p[i + 1];
        next = i + 2;
        if (e == u'Q' || e == u'E') return u"";
        if (!IsAsciiAlnum(e)) {
          literal = true;  // an escaped symbol stands for itself
          ch = e;
          break;
        }
        // Escapes with arguments: skip the argument so that it is not read as literal text.
        if (e == u'x') {
          if (next < p.size() && p[next] == u'{') {
            const size_t close = p.find(u'}', next);
            if (close == std::u16string_view::npos) return u"";
            next = close + 1;
          } else {
            for (int k = 0; k < 2 && next < p.size() && IsHexDigit(p[next]); ++k) ++next;
          }
        } else if (e == u'c') {
          ++next;
        } else if (e == u'g' && next < p.size() && (p[next] == u'-' || p[next] == u'+' || (p[next] >= u'0' && p[next] <= u'9'))) {
          ++next;
          while (next < p.size() && p[next] >= u'0' && p[next] <= u'9') ++next;
        } else if (e >= u'0' && e <= u'9') {
          while (next < p.size() && p[next] >= u'0' && p[next] <= u'9') ++next;
        } else if (next < p.size() && (p[next] == u'{' || p[next] == u'<' || p[next] == u'\'')) {
          const char16_t close = p[next] == u'{' ? u'}' : p[next] == u'<' ? u'>' : u'\'';
          const size_t end = p.find(close, next + 1);
          if (end == std::u16string_view::npos) return u"";
          next = end + 1;
        }
        break;
      }
      default:
        literal = true;
        ch = c;
        if (c >= 0xD800 && c <= 0xDBFF && next < p.size() && p[next] >= 0xDC00 && p[next] <= 0xDFFF) low = p[next++];
        break;
    }
    bool bad = false;
    const size_t after = SkipQuantifier(p, next, &bad);
    if (bad) return u"";
    const bool quantified = after != next;
    if (literal && !quantified && (!caseless || CaselessSafe(ch))) {
      run.push_back(ch);
      if (low) run.push_back(low);
    } else {
      endRun();
    }
    i = after;
  }
  endRun();
  return best;
}
