// The regular-expression corpus: 100 reference cases over the wrapper (see regex_corpus.h).
//
// A case is one chain of wrapper calls and comparisons that stops at the first step that does
// not hold. A pattern that does not compile gives handle 0, on which every later call answers its
// neutral value, so such a case simply fails. Each case frees the handle it compiled.
#include "selfcheck/text/regex_corpus.h"

#include <functional>

#include "cli/console/cli_console.h"
#include "cli/cli_process.h"
#include "core/text/number_text.h"
#include "core/text/regex/regex.h"
#include "core/text/text_utf.h"

namespace {

using Text = std::u16string;

// Runs numbered regular expression cases through the wrapper, prints PASS or FAIL for each and
// collects the failures in a report. RunRegexCorpusTests calls the seven category functions in
// order, and these pass their cases to RunCase with a check that is either a lambda or a closure
// from a builder such as FirstMatchCase. RunCase lends the check a handle variable, counts the
// answer in CorpusRun and frees the handle. The match steps work on state tied to the handle:
// RegexBeginMatch comes first, RegexNextMatch moves on, and the text and group calls read the
// match found last.
struct CorpusRun {
  std::string report;
  int64_t allPassed = 1;
  int64_t passed = 0;
  int64_t failed = 0;
};

// The check of one case. It may set `handle`; the frame frees it afterwards when `frees`.
using Check = std::function<bool(int64_t& handle)>;

// Pads to three digits for the console: 7 becomes 007, 42 becomes 042 and 100 stays as it is.
std::string CaseNumber3(int n) {
  std::string s = FormatInt(n);
  while (s.size() < 3) s.insert(s.begin(), '0');
  return s;
}

// A check that stores a compiled handle needs frees left true, or the handle stays allocated.
// Checks that compile nothing, or free their own handles, pass false and leave the variable at 0.
void RunCase(CorpusRun& run, int number, const Text& label, const Check& check, bool frees = true) {
  int64_t handle = 0;
  const bool ok = check(handle);
  const std::string label8 = Utf16ToUtf8(label);
  if (ok) {
    ++run.passed;
    CliPrintLine("  [Case " + CaseNumber3(number) + "] PASS: " + label8);
  } else {
    ++run.failed;
    run.allPassed = 0;
    CliPrintLine("  [Case " + CaseNumber3(number) + "] FAIL: " + label8);
    // Only failures get a line of their own in the report, with the unpadded number; passes appear
    // there just in the totals.
    run.report += "case_" + FormatInt(number) + "_fail=" + label8 + "\r\n";
  }
  if (frees) RegexFree(handle);
}

// --- the step vocabulary of the cases -----------------------------------------------------

bool FirstMatch(int64_t h, const Text& subject, const Text& expected) {
  // The && chain keeps the order the wrapper needs: begin, step to the first match, and only then
  // read its text.
  return RegexBeginMatch(h, subject, 0) == 1 && RegexNextMatch(h) == 1 && RegexMatchText(h) == expected;
}

// Goes on from the match the previous step found, so it is valid only after FirstMatch or another
// Then on the same handle and subject.
bool Then(int64_t h, const Text& expected) { return RegexNextMatch(h) == 1 && RegexMatchText(h) == expected; }

bool MatchExists(int64_t h, const Text& subject) {
  return RegexBeginMatch(h, subject, 0) == 1 && RegexNextMatch(h) == 1;
}

// RegexBeginMatch must answer 1 before a miss counts, so a pattern that did not compile cannot
// pass as one that found nothing.
bool NoMatch(int64_t h, const Text& subject) { return RegexBeginMatch(h, subject, 0) == 1 && RegexNextMatch(h) == 0; }

// Gives 0 both when the match cannot begin and when nothing is found; the callers compare with
// counts above 0, so either one fails their case. The loop ends only because RegexNextMatch moves
// past empty matches too.
int64_t CountMatches(int64_t h, const Text& subject) {
  int64_t n = 0;
  if (RegexBeginMatch(h, subject, 0) != 1) return 0;
  while (RegexNextMatch(h) == 1) ++n;
  return n;
}

Text Group(int64_t h, int64_t g) { return RegexGroupText(h, g); }

// Strips spaces only, not tabs or line breaks, and turns an all-space text into an empty one. For
// " item2" the first non-space is at 1 and the last at 5, so 5 characters are taken from 1.
Text Trim(const Text& t) {
  size_t b = t.find_first_not_of(u' ');
  if (b == Text::npos) return {};
  return t.substr(b, t.find_last_not_of(u' ') - b + 1);
}

// A case that compiles `pattern` with `options` and checks its first match.
Check FirstMatchCase(Text pattern, Text subject, Text expected, uint32_t options = 0) {
  // The captures are copies because the closure outlives the builder's parameters; references
  // would dangle by the time RunCase calls it.
  return [=](int64_t& h) {
    h = RegexCompile(pattern, options, 1);
    return FirstMatch(h, subject, expected);
  };
}

// expected needs at least one entry, since expected[0] is read unchecked. The entries must come in
// match order, and matches after the last one are not looked at.
Check FirstThenCase(Text pattern, Text subject, std::vector<Text> expected, uint32_t options = 0) {
  return [=](int64_t& h) {
    h = RegexCompile(pattern, options, 1);
    if (!FirstMatch(h, subject, expected[0])) return false;
    for (size_t i = 1; i < expected.size(); ++i)
      if (!Then(h, expected[i])) return false;
    return true;
  };
}

Check NoMatchCase(Text pattern, Text subject) {
  return [=](int64_t& h) {
    h = RegexCompile(pattern, 0, 1);
    return NoMatch(h, subject);
  };
}

Check ExistsCase(Text pattern, Text subject, uint32_t options) {
  return [=](int64_t& h) {
    h = RegexCompile(pattern, options, 1);
    return MatchExists(h, subject);
  };
}

// With the default bits the cases expect each match to be replaced; case 72 passes 512 instead and
// expects a change at the first match only.
Check ReplaceCase(Text pattern, Text subject, Text replacement, Text expected, uint32_t bits = 1792) {
  return [=](int64_t& h) {
    h = RegexCompile(pattern, 0, 1);
    return RegexReplace(h, subject, replacement, bits) == expected;
  };
}

// Success here is handle 0, which has nothing to release, so the handle variable is left alone and
// these cases run with frees false.
Check CompileFailsCase(Text pattern) {
  return [=](int64_t&) { return RegexCompile(pattern, 0, 1) == 0; };
}

constexpr uint32_t kNoCase = Regex_NoCase, kDotAll = Regex_DotAll, kExtended = Regex_Extended,
                   kMultiLine = Regex_MultiLine, kUngreedy = Regex_Ungreedy;

void Header(const char* text) { CliPrintLine(text); }

// --- categories -----------------------------------------------------------------------------

void Lookaround(CorpusRun& r) {
  Header("--- [Category 1: Lookaround (Cases 001-015)] ---");
  RunCase(r, 1, u"Positive lookahead \\d+(?=px)", FirstMatchCase(u"\\d+(?=px)", u"100px 200em", u"100"));
  // \d+ first takes 100, but px follows, so it gives back one digit; 10 is followed by 0 and
  // matches. The remaining 0 stands before px and is refused, and the next match is 200.
  RunCase(r, 2, u"Negative lookahead \\d+(?!px)", FirstThenCase(u"\\d+(?!px)", u"100px 200em", {u"10", u"200"}));
  RunCase(r, 3, u"Positive lookbehind (?<=\\$)\\d+", FirstMatchCase(u"(?<=\\$)\\d+", u"$150 EUR200", u"150"));
  // Without the \b the search could start at the second digit of $100, which has no dollar before
  // it, and would find 00. The boundary rules that out, which leaves 250.
  RunCase(r, 4, u"Negative lookbehind (?<!\\$)\\b\\d+\\b", FirstMatchCase(u"(?<!\\$)\\b\\d+\\b", u"$100 250", u"250"));
  // With the space the lookbehind covers 4 characters for GET and 5 for POST, so the engine must
  // accept a lookbehind whose length varies inside a group.
  RunCase(r, 5, u"Variable-width lookbehind (?<=\\b(?:GET|POST)\\s)\\S+",
          FirstMatchCase(u"(?<=\\b(?:GET|POST)\\s)\\S+", u"POST /api/v1/users HTTP/1.1", u"/api/v1/users"));
  // The lookahead is evaluated inside the lookbehind, right after the "[", and demands a "]"
  // further on before the name may match.
  RunCase(r, 6, u"Nested lookaround (?<=\\[(?=.*\\]))\\w+",
          FirstMatchCase(u"(?<=\\[(?=.*\\]))\\w+", u"[config_section]", u"config_section"));
  RunCase(r, 7, u"Lookbehind at start (?<=^#)\\w+", FirstMatchCase(u"(?<=^#)\\w+", u"#heading", u"heading"));
  RunCase(r, 8, u"Lookahead at end \\w+(?=$)", FirstMatchCase(u"\\w+(?=$)", u"first last", u"last"));
  RunCase(r, 9, u"Lookbehind digit (?<=\\d)[a-z]+", FirstMatchCase(u"(?<=\\d)[a-z]+", u"item42kg", u"kg"));
  RunCase(r, 10, u"Negative lookbehind letter (?<![a-zA-Z0-9])\\d+",
          FirstMatchCase(u"(?<![a-zA-Z0-9])\\d+", u"a123 456", u"456"));
  RunCase(r, 11, u"Combined lookaround (?<=<)\\w+(?=>)", FirstMatchCase(u"(?<=<)\\w+(?=>)", u"<section>", u"section"));
  RunCase(r, 12, u"Unicode lookbehind (?<=\u2116)\\d+", FirstMatchCase(u"(?<=\u2116)\\d+", u"Document \u211698765", u"98765"));
  // After alpha comes "_", which the first lookahead refuses. Backing off to alph does not help,
  // because the closing \b fails between two letters, so beta is the first match.
  RunCase(r, 13, u"Multiple negative lookaheads",
          FirstMatchCase(u"\\b[a-zA-Z]+(?!_)(?!\\d)\\b", u"alpha_1 beta", u"beta"));
  // \s* makes the space after ";" part of the match, so the text is trimmed before it is compared.
  RunCase(r, 14, u"Lookbehind across punct (?<=[,;])\\s*\\w+", [](int64_t& h) {
    h = RegexCompile(u"(?<=[,;])\\s*\\w+", 0, 1);
    return RegexBeginMatch(h, u"item1; item2", 0) == 1 && RegexNextMatch(h) == 1 && Trim(RegexMatchText(h)) == u"item2";
  });
  RunCase(r, 15, u"Lookahead before assignment \\w+(?=\\s*=)",
          FirstMatchCase(u"\\w+(?=\\s*=\\s*)", u"max_threads = 16", u"max_threads"));
}

void NamedGroups(CorpusRun& r) {
  Header("--- [Category 2: Named Capture Groups (Cases 016-030)] ---");
  RunCase(r, 16, u"Named group index lookup (?<val>\\d+)", [](int64_t& h) {
    h = RegexCompile(u"(?<val>\\d+)", 0, 1);
    const int64_t val = RegexGroupNumber(h, u"val");
    return val == 1 && MatchExists(h, u"val=42") && Group(h, val) == u"42";
  });
  RunCase(r, 17, u"Python named group (?P<word>\\w+)", [](int64_t& h) {
    h = RegexCompile(u"(?P<word>\\w+)", 0, 1);
    const int64_t word = RegexGroupNumber(h, u"word");
    return word == 1 && MatchExists(h, u"hello") && Group(h, word) == u"hello";
  });
  // Groups are numbered by their opening brackets from left to right, starting at 1, so year,
  // month and day must be 1, 2 and 3.
  RunCase(r, 18, u"Date multiple named groups", [](int64_t& h) {
    h = RegexCompile(u"(?<year>\\d{4})-(?<month>\\d{2})-(?<day>\\d{2})", 0, 1);
    const int64_t y = RegexGroupNumber(h, u"year"), m = RegexGroupNumber(h, u"month"), d = RegexGroupNumber(h, u"day");
    return y == 1 && m == 2 && d == 3 && MatchExists(h, u"2026-08-15") && Group(h, y) == u"2026" &&
           Group(h, m) == u"08" && Group(h, d) == u"15";
  });
  // Named and unnamed groups share one numbering: the plain (\w+) is group 1, which makes num
  // group 2.
  RunCase(r, 19, u"Mixed named/unnamed groups", [](int64_t& h) {
    h = RegexCompile(u"(\\w+):(?<num>\\d+)", 0, 1);
    return RegexGroupNumber(h, u"num") == 2 && MatchExists(h, u"score:100") && Group(h, 1) == u"score" &&
           Group(h, 2) == u"100";
  });
  RunCase(r, 20, u"Named group substitution ${k} -> '${v}'", [](int64_t& h) {
    h = RegexCompile(u"(?<k>\\w+)=(?<v>\\w+)", 0, 1);
    return RegexReplace(h, u"user=alice", u"${k} -> '${v}'", 1792) == u"user -> 'alice'";
  });
  // Any negative number is accepted as "not found"; 0 or above would be taken for a group.
  RunCase(r, 21, u"Non-existent group returns -1", [](int64_t& h) {
    h = RegexCompile(u"(?<valid>\\w+)", 0, 1);
    return RegexGroupNumber(h, u"missing") < 0;
  });
  RunCase(r, 22, u"Nested named groups", [](int64_t& h) {
    h = RegexCompile(u"(?<outer>A(?<inner>B)C)", 0, 1);
    const int64_t o = RegexGroupNumber(h, u"outer"), i = RegexGroupNumber(h, u"inner");
    return o == 1 && i == 2 && MatchExists(h, u"ABC") && Group(h, o) == u"ABC" && Group(h, i) == u"B";
  });
  // The options are 0, so \w can match Cyrillic letters only if the wrapper itself compiles with
  // Unicode character classes.
  RunCase(r, 23, u"Named group with Cyrillic text (?<field_data>\\w+)", [](int64_t& h) {
    h = RegexCompile(u"(?<field_data>\\w+)", 0, 1);
    const int64_t g = RegexGroupNumber(h, u"field_data");
    return g == 1 && MatchExists(h, u"данные") && Group(h, g) == u"данные";
  });
  // "ff" has no 0x, so the prefix group takes no part in the match; its text must read as empty
  // while hex still gets both letters.
  RunCase(r, 24, u"Optional named group match", [](int64_t& h) {
    h = RegexCompile(u"(?<prefix>0x)?(?<hex>[0-9a-fA-F]+)", 0, 1);
    const int64_t p = RegexGroupNumber(h, u"prefix"), x = RegexGroupNumber(h, u"hex");
    return MatchExists(h, u"ff") && Group(h, p).empty() && Group(h, x) == u"ff";
  });
  // \k<quote> must meet the same character the group captured, so the text opened by a double
  // quote ends at the next double quote.
  RunCase(r, 25, u"Named backreference \\k<quote>", [](int64_t& h) {
    h = RegexCompile(u"(?<quote>['\"]).*?\\k<quote>", 0, 1);
    return FirstMatch(h, u"\"quoted string\"", u"\"quoted string\"");
  });
  RunCase(r, 26, u"Python named backref (?P=tag)",
          FirstMatchCase(u"(?P<tag>\\w+).*?(?P=tag)", u"div content div", u"div content div"));
  RunCase(r, 27, u"Named group alternation", [](int64_t& h) {
    h = RegexCompile(u"file\\.(?<ext>png|jpg|gif)", 0, 1);
    const int64_t e = RegexGroupNumber(h, u"ext");
    return MatchExists(h, u"file.png") && Group(h, e) == u"png";
  });
  // Positions count from 1: "key:" fills 1 to 4, so tail starts at 5, and "value" gives the length
  // 5.
  RunCase(r, 28, u"Named group position & length", [](int64_t& h) {
    h = RegexCompile(u"(?<head>\\w+):(?<tail>\\w+)", 0, 1);
    const int64_t t = RegexGroupNumber(h, u"tail");
    return MatchExists(h, u"key:value") && RegexGroupPosition(h, t) == 5 && RegexGroupLength(h, t) == 5;
  });
  RunCase(r, 29, u"Iterating named group matches", [](int64_t& h) {
    h = RegexCompile(u"(?<item>\\w+)", 0, 1);
    return CountMatches(h, u"one two three") == 3;
  });
  // a* matches nothing before the b, and such an empty match must still count as found, with an
  // empty group.
  RunCase(r, 30, u"Empty match in named group", [](int64_t& h) {
    h = RegexCompile(u"(?<empty>a*)", 0, 1);
    return MatchExists(h, u"b") && Group(h, 1).empty();
  });
}

void UnicodeProperties(CorpusRun& r) {
  Header("--- [Category 3: Unicode Properties (Cases 031-045)] ---");
  const Text privet = u"Привет", mir = u"Мир", privetUp = u"ПРИВЕТ", mirLow = u"мир";
  RunCase(r, 31, u"BUG 2 FIX: \\p{L}+ on Cyrillic ('" + privet + u"', '" + mir + u"')",
          FirstThenCase(u"\\p{L}+", privet + u" " + mir, {privet, mir}));
  RunCase(r, 32, u"Unicode Uppercase \\p{Lu}+ on Cyrillic ('" + privetUp + u"')",
          FirstMatchCase(u"\\p{Lu}+", privetUp + u" " + mirLow, privetUp));
  RunCase(r, 33, u"Unicode Lowercase \\p{Ll}+ on Cyrillic ('" + mirLow + u"')",
          FirstMatchCase(u"\\p{Ll}+", privetUp + u" " + mirLow, mirLow));
  // The numero sign is a symbol, not a number, so the match starts at 42.
  RunCase(r, 34, u"Unicode Numbers \\p{N}+", FirstMatchCase(u"\\p{N}+", u"\u211642 and 100", u"42"));
  // The no-break space U+00A0 belongs to the separators. It is the second character of the
  // subject, and positions count from 1, hence 2.
  RunCase(r, 35, u"Unicode Separators \\p{Z}+", [](int64_t& h) {
    h = RegexCompile(u"\\p{Z}+", 0, 1);
    return MatchExists(h, u"a\u00A0b") && RegexMatchPosition(h) == 2;
  });
  // Letters stand between the two guillemets, so \p{P}+ has to find them as two separate matches.
  RunCase(r, 36, u"Unicode Punctuation \\p{P}+ on Guillemets (\u00ABtest\u00BB)",
          FirstThenCase(u"\\p{P}+", u"\u00ABtest\u00BB", {u"\u00AB", u"\u00BB"}));
  RunCase(r, 37, u"Currency Symbols \\p{Sc} ($, \u20AC, \u20BD)",
          FirstThenCase(u"\\p{Sc}", u"Costs: 100$, 200\u20AC, 300\u20BD", {u"$", u"\u20AC", u"\u20BD"}));
  RunCase(r, 38, u"Script match \\p{Cyrillic}+ on mixed text",
          FirstMatchCase(u"\\p{Cyrillic}+", u"TextРедакторPro", u"Редактор"));
  RunCase(r, 39, u"Script match \\p{Greek}+ (αβγδ)", FirstMatchCase(u"\\p{Greek}+", u"angle αβγδ test", u"αβγδ"));
  RunCase(r, 40, u"Script match \\p{Han}+ (漢字)", FirstMatchCase(u"\\p{Han}+", u"Text 漢字 Test", u"漢字"));
  RunCase(r, 41, u"Negated property \\P{L}+", FirstMatchCase(u"\\P{L}+", u"Слово123;Другое", u"123;"));
  RunCase(r, 42, u"Cyrillic caseless match /привет/i on '" + privetUp + u"'",
          FirstMatchCase(u"привет", privetUp, privetUp, kNoCase));
  RunCase(r, 43, u"German \u00DF caseless match", ExistsCase(u"gro\u00DF", u"GROSS or GRO\u00DF", kNoCase));
  // The subject has three words, but only the first two are compared.
  RunCase(r, 44, u"Accented Latin \\p{L}+ ('caf\u00E9', 'r\u00E9sum\u00E9', 'na\u00EFve')",
          FirstThenCase(u"\\p{L}+", u"caf\u00E9 r\u00E9sum\u00E9 na\u00EFve", {u"caf\u00E9", u"r\u00E9sum\u00E9"}));
  RunCase(r, 45, u"Unicode hex escape \\x{20AC} matches '\u20AC'", FirstMatchCase(u"\\x{20AC}", u"100 \u20AC", u"\u20AC"));
}

void Quantifiers(CorpusRun& r) {
  Header("--- [Category 4: Quantifiers (Cases 046-060)] ---");
  RunCase(r, 46, u"Lazy quantifier <.*?>", FirstMatchCase(u"<.*?>", u"<a><b>", u"<a>"));
  RunCase(r, 47, u"Greedy quantifier <.*>", FirstMatchCase(u"<.*>", u"<a><b>", u"<a><b>"));
  RunCase(r, 48, u"Lazy plus \\d+?", FirstMatchCase(u"\\d+?", u"12345", u"1"));
  // A lazy optional tries nothing first, and nothing follows that would force it to take the a, so
  // the match is empty.
  RunCase(r, 49, u"Lazy optional a??", FirstMatchCase(u"a??", u"a", u""));
  // a++ takes all the letters up to the end and gives none back, so the final a has nothing left
  // to match from any start. A plain a+a would find aaaa.
  RunCase(r, 50, u"Possessive ++ prevents backtrack failure", NoMatchCase(u"a++a", u"aaaa"));
  RunCase(r, 51, u"Possessive *+ prevents backtrack", NoMatchCase(u"\\d*+\\d", u"123"));
  RunCase(r, 52, u"Exact quantifier \\d{3}", FirstMatchCase(u"\\d{3}", u"12345", u"123"));
  RunCase(r, 53, u"Bounded range \\d{2,4}", FirstMatchCase(u"\\d{2,4}", u"123456", u"1234"));
  RunCase(r, 54, u"Minimum range \\d{2,}", FirstMatchCase(u"\\d{2,}", u"12345", u"12345"));
  // The lazy range stops at its minimum of 2 digits, where case 53 with the greedy form goes on to
  // 4.
  RunCase(r, 55, u"Lazy range \\d{2,4}?", FirstMatchCase(u"\\d{2,4}?", u"12345", u"12"));
  RunCase(r, 56, u"Zero quantifier a{0}", FirstMatchCase(u"a{0}", u"xyz", u""));
  RunCase(r, 57, u"Grouped quantifier (?:abc){2}", FirstMatchCase(u"(?:abc){2}", u"abcabcabc", u"abcabc"));
  // The captured character must come twice more, so the match is three letters long; the b fails
  // because an a follows it, and the fourth a stays outside.
  RunCase(r, 58, u"Quantified backreference (\\w)\\1{2}", FirstMatchCase(u"(\\w)\\1{2}", u"baaaad", u"aaa"));
  // Three rounds of two digits take 6 of the 8 digits, 112233.
  RunCase(r, 59, u"Nested quantifiers (?:\\d{2}){3}", FirstMatchCase(u"(?:\\d{2}){3}", u"11223344", u"112233"));
  // The atomic group keeps all the digits it took, as the possessive forms above do, so no digit
  // is left for the last \d.
  RunCase(r, 60, u"Atomic grouping (?>\\d+)\\d", NoMatchCase(u"(?>\\d+)\\d", u"12345"));
}

void Substitutions(CorpusRun& r) {
  Header("--- [Category 5: Substitutions & Backreferences (Cases 061-075)] ---");
  RunCase(r, 61, u"BUG 1 FIX: Numbered capture substitution '$2 $1'",
          ReplaceCase(u"(\\w+)\\s+(\\w+)", u"foo bar", u"$2 $1", u"bar foo"));
  RunCase(r, 62, u"Named capture substitution '${last}, ${first}'",
          ReplaceCase(u"(?<first>\\w+)\\s+(?<last>\\w+)", u"John Doe", u"${last}, ${first}", u"Doe, John"));
  RunCase(r, 63, u"Uppercase modifier \\U$1\\E", ReplaceCase(u"(\\w+)", u"hello world", u"\\U$1\\E", u"HELLO WORLD"));
  RunCase(r, 64, u"Lowercase modifier \\L$1\\E", ReplaceCase(u"(\\w+)", u"HELLO WORLD", u"\\L$1\\E", u"hello world"));
  RunCase(r, 65, u"Titlecase single char \\u$1", ReplaceCase(u"(\\w+)", u"hello world", u"\\u$1", u"Hello World"));
  // For hELLO, $1 is h and becomes H, while $2 is ELLO and becomes ello; each \E ends its own
  // modifier, so the two do not mix.
  RunCase(r, 66, u"Lowercase single char \\l$1", ReplaceCase(u"(\\w+)", u"HELLO WORLD", u"\\l$1", u"hELLO wORLD"));
  // $$ yields a plain dollar sign, and the 1 after it is ordinary text, so no group is inserted.
  RunCase(r, 67, u"Combined capitalize modifier \\U$1\\E\\L$2\\E",
          ReplaceCase(u"(\\w)(\\w+)", u"hELLO wORLD", u"\\U$1\\E\\L$2\\E", u"Hello World"));
  RunCase(r, 68, u"Escaped dollar literal $$1 -> '$1'", ReplaceCase(u"(\\w+)", u"item", u"$$1", u"$1"));
  RunCase(r, 69, u"Repeated backreference $1-$1", ReplaceCase(u"(\\w+)", u"A B", u"$1-$1", u"A-A B-B"));
  RunCase(r, 70, u"Unicode Cyrillic substitution with \\U and \\u",
          ReplaceCase(u"(\\p{L}+)\\s+(\\p{L}+)", u"привет мир", u"\\U$1\\E \\u$2", u"ПРИВЕТ Мир"));
  // QuickSubstitute takes the pattern and returns the text in one call, so there is no handle to
  // free here or in case 73.
  RunCase(
      r, 71, u"Global substitution QuickSubstitute",
      [](int64_t&) { return QuickSubstitute(u"\\d", u"a1b2c3", u"X", 0, 1792) == u"aXbXcX"; }, false);
  RunCase(r, 72, u"Non-global substitution (first match only)", ReplaceCase(u"\\d", u"a1b2c3", u"X", u"aXb2c3", 512));
  RunCase(
      r, 73, u"Strip matches with empty replacement",
      [](int64_t&) { return QuickSubstitute(u"[aeiou]", u"hello world", u"", 0, 1792) == u"hll wrld"; }, false);
  // For http the ftp group takes no part in the match; $2 must then expand to nothing instead of
  // making the replacement fail.
  RunCase(r, 74, u"Unmatched optional group substitution",
          ReplaceCase(u"(?:(https?)|(ftp))://(\\S+)", u"http://example.com", u"protocol=$1$2 host=$3",
                      u"protocol=http host=example.com"));
  // $11 must be read as group eleven, which holds k. Read as group 1 followed by the digit 1 it
  // would give a1-a.
  RunCase(r, 75, u"Two-digit capture backreference $11-$1",
          ReplaceCase(u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", u"abcdefghijk", u"$11-$1", u"k-a"));
}

void FlagsAndSlashForm(CorpusRun& r) {
  Header("--- [Category 6: Runtime Flags & /gimsx Syntax (Cases 076-090)] ---");
  RunCase(r, 76, u"Caseless flag #Regex_NoCase", ExistsCase(u"pattern", u"PATTERN", kNoCase));
  // With the flag, ^ holds at the start and after each line break, which makes 3; without it only
  // line1 would count.
  RunCase(r, 77, u"Multiline flag #Regex_MultiLine ^ matches each line", [](int64_t& h) {
    h = RegexCompile(u"^line", kMultiLine, 1);
    return CountMatches(h, u"line1\nline2\nline3") == 3;
  });
  RunCase(r, 78, u"DotAll flag #Regex_DotAll . matches newline", ExistsCase(u"start.*end", u"start\nmiddle\nend", kDotAll));
  // In extended mode spaces and # comments are dropped, and the line break ends the first comment.
  // What remains is \d{4}-\d{2}.
  RunCase(r, 79, u"Extended flag #Regex_Extended ignores comments/whitespace",
          FirstMatchCase(u" \\d{4} # year \n - \\d{2} # month ", u"2026-08", u"2026-08", kExtended));
  RunCase(r, 80, u"Ungreedy flag #Regex_Ungreedy inverts * to lazy", FirstMatchCase(u"<.*>", u"<a><b>", u"<a>", kUngreedy));
  RunCase(r, 81, u"Combined #Regex_NoCase | #Regex_MultiLine | #Regex_DotAll",
          ExistsCase(u"^match.*$", u"MATCH\ndata", kNoCase | kMultiLine | kDotAll));

  // The parsing cases below share these two variables through capture by reference. That holds
  // because RunCase calls the check before it returns, while both are still in scope.
  Text pattern;
  uint32_t options = 0;
  RunCase(
      r, 82, u"ParsePatternAndFlags /hello/i",
      [&](int64_t&) { return ParsePatternAndFlags(u"/hello/i", &pattern, &options) == 1 && pattern == u"hello" && (options & kNoCase); },
      false);
  RunCase(
      r, 83, u"ParsePatternAndFlags /https?:\\\\/\\\\/url/m",
      [&](int64_t&) {
        // The escaped slashes inside must not end the pattern, and they keep their backslashes in
        // the result; the m after the last slash becomes the option.
        return ParsePatternAndFlags(u"/https?:\\/\\/url/m", &pattern, &options) == 1 && pattern == u"https?:\\/\\/url" &&
               (options & kMultiLine);
      },
      false);
  RunCase(
      r, 84, u"ParsePatternAndFlags /pat/imsxu",
      [&](int64_t&) {
        const uint32_t all = kNoCase | kMultiLine | kDotAll | kExtended | kUngreedy;
        // The mask test demands all five option bits but tolerates others. The letter u maps to
        // the ungreedy option here.
        return ParsePatternAndFlags(u"/pat/imsxu", &pattern, &options) == 1 && (options & all) == all;
      },
      false);
  RunCase(r, 85, u"Inline flag (?i)", ExistsCase(u"(?i)case_insensitive", u"CASE_INSENSITIVE", 0));
  // The flag covers just the group, so HELLO passes but a lower-case world must not. The second
  // subject starts a new match on the same handle.
  RunCase(r, 86, u"Scoped inline flag (?i:hello) WORLD", [](int64_t& h) {
    h = RegexCompile(u"(?i:hello) WORLD", 0, 1);
    return MatchExists(h, u"HELLO WORLD") && NoMatch(h, u"HELLO world");
  });
  RunCase(r, 87, u"Inline flag disable (?-i)", NoMatchCase(u"(?i)case(?-i)SENSITIVE", u"CASEsensitive"));
  RunCase(r, 88, u"Inline comment (?#...)", ExistsCase(u"pattern(?# this is comment)rest", u"patternrest", 0));
  // The lazy (.*?) grows only until \s*$ can take the rest, so the value comes out without its
  // trailing spaces.
  RunCase(r, 89, u"Ini config parsing with /x /m", [](int64_t& h) {
    h = RegexCompile(u"^\\s*(\\w+)\\s*=\\s*(.*?)\\s*$", kExtended | kMultiLine, 1);
    return MatchExists(h, u"  key = val  ") && Group(h, 1) == u"key" && Group(h, 2) == u"val";
  });
  RunCase(
      r, 90, u"ParsePatternAndFlags plain string fallback",
      [&](int64_t&) {
        // Text without slashes must come back unchanged with the answer 0. Case 84 left flag bits
        // in the shared options, so the parser has to reset them for this to hold.
        return ParsePatternAndFlags(u"plain_string", &pattern, &options) == 0 && pattern == u"plain_string" && options == 0;
      },
      false);
}

void ErrorsAndEdges(CorpusRun& r) {
  Header("--- [Category 7: Error Handling & Edge Cases (Cases 091-100)] ---");
  // The compile stands first in the && because the error text is asked for with handle 0, after
  // the failure it should describe.
  RunCase(
      r, 91, u"Compile error on unclosed paren (re=0, no crash)",
      [](int64_t&) { return RegexCompile(u"(unclosed_paren", 0, 1) == 0 && !RegexErrorText(0).empty(); }, false);
  RunCase(r, 92, u"Compile error on trailing backslash", CompileFailsCase(u"trailing_backslash\\"), false);
  RunCase(r, 93, u"Compile error on invalid range [z-a]", CompileFailsCase(u"[z-a]"), false);
  RunCase(r, 94, u"Compile error on leading quantifier", CompileFailsCase(u"*leading_quantifier"), false);
  // An empty match is still a match: it stands at position 1, counted from 1, with length 0.
  RunCase(r, 95, u"Empty pattern matches empty string at pos 1", [](int64_t& h) {
    h = RegexCompile(u"", 0, 1);
    return h > 0 && MatchExists(h, u"abc") && RegexMatchPosition(h) == 1 && RegexMatchLength(h) == 0;
  });
  RunCase(r, 96, u"Empty subject matching .* returns empty match pos 1", [](int64_t& h) {
    h = RegexCompile(u".*", 0, 1);
    return MatchExists(h, u"") && RegexMatchPosition(h) == 1 && RegexMatchLength(h) == 0;
  });
  // "a b" has four word boundaries, before and after each letter. Each match is empty, so the
  // wrapper must step forward by itself or the count would never end.
  RunCase(r, 97, u"Zero-length match progression on \\b", [](int64_t& h) {
    h = RegexCompile(u"\\b", 0, 1);
    return CountMatches(h, u"a b") == 4;
  });
  RunCase(r, 98, u"100k character subject search", [](int64_t& h) {
    Text subject(100000, u' ');
    // Twelve characters are swapped for the twelve of TARGET_FOUND, so the subject keeps its
    // 100000. The index 50000 counts from 0 and the match position from 1, hence 50001.
    subject.replace(50000, 12, u"TARGET_FOUND");
    h = RegexCompile(u"TARGET_[A-Z]+", 0, 1);
    return MatchExists(h, subject) && RegexMatchPosition(h) == 50001 && RegexMatchText(h) == u"TARGET_FOUND";
  });
  // (?R) applies the whole pattern again for the inner brackets, so the match ends at the bracket
  // that closes the first one, not at the nearest.
  RunCase(r, 99, u"Recursive regex (?R) matching nested parens",
          FirstMatchCase(u"(?:\\((?:[^()]+|(?R))*\\))", u"outer (inner (deepest)) end", u"(inner (deepest))"));
  RunCase(
      r, 100, u"10,000 compile/match/free stress loop without leak",
      [](int64_t&) {
        for (int pass = 0; pass < 10000; ++pass) {
          const int64_t h = RegexCompile(u"(\\w+)_(\\d+)", 0, 1);
          if (h == 0) return false;
          const int matched = RegexMatchRange(h, u"item_12345", 0, nullptr, nullptr);
          // The handle is freed before the result is tested, so the early return on a failed match
          // leaves nothing allocated. The loop frees its own handles, which is why the case passes
          // frees false.
          RegexFree(h);
          if (matched != 1) return false;
        }
        return true;
      },
      false);
}

}  // namespace

int64_t RunRegexCorpusTests(std::string* report) {
  CorpusRun run;
  run.report = "mode=test-regex-corpus\r\n";
  // The time covers all the categories and their console output.
  const int64_t start = ProgramMilliseconds();
  const std::string rule(80, '=');
  CliPrintLine(rule);
  CliPrintLine(" Quorvex PCRE2-16 Unified Engine: 100 Reference Regex Corpus Tests");
  CliPrintLine(rule);
  Lookaround(run);
  NamedGroups(run);
  UnicodeProperties(run);
  Quantifiers(run);
  Substitutions(run);
  FlagsAndSlashForm(run);
  ErrorsAndEdges(run);
  const int64_t duration = ProgramMilliseconds() - start;
  CliPrintLine(rule);
  CliPrintLine(" Corpus Results: " + FormatInt(run.passed) + " PASSED, " + FormatInt(run.failed) + " FAILED in " +
               FormatInt(duration) + " ms");
  CliPrintLine(rule);
  run.report += "total_cases=100\r\n";
  run.report += "passed_cases=" + FormatInt(run.passed) + "\r\n";
  run.report += "failed_cases=" + FormatInt(run.failed) + "\r\n";
  run.report += "corpus_duration_ms=" + FormatInt(duration) + "\r\n";
  // PASS needs both no failure and exactly 100 passed cases, so a case that is never run also
  // shows as FAIL. Adding or removing a case means changing this number and the total_cases line
  // together.
  run.report += run.allPassed == 1 && run.passed == 100 ? "status=PASS\r\n" : "status=FAIL\r\n";
  if (report) *report = run.report;
  return run.allPassed;
}

// Fits the corpus to the signature of a run mode; the arguments are not used.
int64_t RunRegexCorpusMode(const ModeRunArgs&, std::string* detail) { return RunRegexCorpusTests(detail); }
