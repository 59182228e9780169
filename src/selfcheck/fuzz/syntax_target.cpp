// The syntax target; see syntax_target.h.
#include "selfcheck/fuzz/syntax_target.h"

#include <algorithm>

#include "core/text/regex/regex.h"
#include "core/text/regex/regex_budget.h"
#include "core/text/regex/regex_handles.h"
#include "core/text/text_utf.h"
#include "selfcheck/fuzz/fuzz_crash_files.h"
#include "selfcheck/fuzz/fuzz_random.h"
#include "selfcheck/fuzz/fuzz_target.h"
#include "view/highlight/grammar_files.h"
#include "view/highlight/highlight_languages.h"

namespace {

constexpr int64_t kSyntaxRunSteps = 1'000'000;
constexpr int64_t kPureBasic = 8;  // what ".pb" names (highlight_languages.h)

std::u16string RecipePattern() {
  switch (FuzzR(6)) {
    case 0: return u"\\b[A-Za-z_][A-Za-z0-9_]*\\b";  // an identifier
    case 1: return u"([A-Z]+(\\d+)";                  // an unbalanced parenthesis
    case 2: return u"[\\w-[\\d]]";                    // class subtraction of other dialects
    case 3: return u"(?i)" + RandomAlnumText(8);     // an inline option and a literal
    case 4: return u"(a+)*b";                        // nested quantifiers
    case 5: return u"функция_\\w+";                   // Cyrillic literal text
    default: return RandomMixedText(15);             // random text, often invalid
  }
}

// The pattern's first bytes, for a message.
std::string PatternHead(std::string_view bytes) {
  return bytes.size() > 64 ? FuzzHex(bytes.substr(0, 64)) + "..." : FuzzHex(bytes);
}

}  // namespace

std::string SyntaxInputBytes(std::u16string_view pattern, std::u16string_view subject) {
  std::string bytes = Utf16ToUtf8(pattern);
  bytes.push_back('\0');
  bytes += Utf16ToUtf8(subject);
  return bytes;
}

std::string GenerateSyntaxInput() {
  const std::u16string pattern = RecipePattern();
  const std::u16string subject = std::u16string(kSyntaxSubjectPrefix) + RandomMixedText(15);
  return SyntaxInputBytes(pattern, subject);
}

std::string RunSyntaxInput(std::string_view input) {
  const size_t nul = input.find('\0');
  const std::string_view patternBytes = input.substr(0, nul);
  const std::string_view subjectBytes = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  const std::u16string pattern = Utf8ToUtf16(patternBytes);
  const std::u16string subject = Utf8ToUtf16(subjectBytes);
  const int64_t liveBefore = RegexLiveHandleCount();

  const int64_t handle = RegexCompile(pattern, Regex_NoCase, 1);
  if (handle == 0 && RegexLastError().empty())
    return "RegexCompile answered no handle and left no error text for the pattern " + PatternHead(patternBytes) + ".";
  if (handle != 0) {
    // The run over the subject is one search: its start positions share one budget of steps, as
    // every search's do, so a pattern that backtracks just under the limit at each start ends.
    // The budget is sized for one short subject (kSyntaxRunSteps): a runaway spends what the
    // budget of a whole file's search would only as slower fuzzing, on the same roads.
    RegexBudget steps(std::min<int64_t>(kSyntaxRunSteps, RegexGetLimits().matchLimit));
    const RegexBudgetScope budget(&steps);
    if (RegexBeginMatch(handle, subject, 0) == 1 && RegexNextMatch(handle) == 1) {
      const int64_t position = RegexMatchPosition(handle);
      const int64_t length = RegexMatchLength(handle);
      if (position < 1 || length < 0 || position - 1 + length > int64_t(subject.size())) {
        RegexFree(handle);
        return "A match at position " + std::to_string(position) + " of length " + std::to_string(length) +
               " lies outside the subject of " + std::to_string(subject.size()) + " UTF-16 units.";
      }
    }
    RegexFree(handle);
  }
  const int64_t liveAfter = RegexLiveHandleCount();
  if (liveAfter != liveBefore)
    return "The input left " + std::to_string(liveAfter - liveBefore) + " regex handles open (of " +
           std::to_string(liveAfter) + ").";

  const int64_t language = LanguageFromShebang(".pb", reinterpret_cast<const unsigned char*>(subjectBytes.data()),
                                               int64_t(subjectBytes.size()));
  if (language != kPureBasic)
    return "LanguageFromShebang answered " + std::to_string(language) + " for \".pb\" instead of " +
           std::to_string(kPureBasic) + ".";
  return {};
}

void RegisterSyntaxFuzzTarget() {
  FuzzTargetHooks hooks;
  // The grammars are loaded once; their compiled rules stay in the grammar cache for the run.
  hooks.setUp = [] {
    for (int64_t language = 0; language <= 5; ++language) LoadGrammar(language);
  };
  hooks.generate = GenerateSyntaxInput;
  hooks.run = RunSyntaxInput;
  hooks.dictionary = {std::string(1, '\0'), "(?i)", "(a+)*", "(?=", "(?!", "(?<=", "(?<!", "(?<n>", "\\k<n>",
                      "(?R)", "(?1)", "\\b", "\\w+", "\\d{2,}", "{1,65535}", "*+", "++", "?+", "[^", "[[:alpha:]]",
                      "[\\w-[\\d]]", "\\p{L}", "\\P{Cyrillic}", "\\x{10FFFF}", "\\Q", "\\E", "(*UTF)", "(*LIMIT_MATCH=1)",
                      "(?|", "(?>", "|", "(", ")", "[", "]", "\\", "$", "^", ".*", "функция", "\xff\xfe",
                      "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "#!/bin/sh\n"};
  FuzzRegisterTarget("syntax", std::move(hooks));
}
