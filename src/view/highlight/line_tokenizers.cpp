// The tokenizer dispatcher and the two grammar passes; see line_tokenizers.h.
#include "view/highlight/line_tokenizers.h"

#include <new>
#include <string>
#include <string_view>

#include "core/text/regex/regex.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "view/highlight/builtin_tokenizers.h"
#include "view/highlight/grammar_files.h"

namespace {

// The bytes that decode to at most `limit` UTF-16 units (a cut never splits a sequence).
int64_t BytesForUnits(const unsigned char* bytes, int64_t count, int64_t limit) {
  int64_t i = 0, units = 0;
  while (i < count && units < limit) {
    const int len = Utf8SequenceLength(bytes, i, count);
    // A four-byte sequence decodes to a surrogate pair, so it counts as two units; every shorter
    // one counts as one.
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return i;
}

// Lowers A to Z in place and notes on the way whether the word holds anything outside ASCII. Only
// such a word pays for the full Utf16ToLower pass.
std::u16string LowerWord(const char16_t* text, int64_t length) {
  std::u16string word(text, size_t(length));
  bool ascii = true;
  for (char16_t& c : word) {
    if (c >= 128) ascii = false;
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  }
  return ascii ? word : Utf16ToLower(word);
}

}  // namespace

// The kinds 0 5 5 0 7 append the runs {1, 2, 5} and {4, 1, 7}: start, length, kind. Kind 0 means
// unmarked and leaves a gap. The list is not cleared here, so the caller has to do that.
void BuildStyleRuns(const int32_t* kinds, int64_t length, std::vector<StyleRun>& runs) {
  for (int64_t i = 0; i < length;) {
    const int32_t kind = kinds[i];
    int64_t j = i + 1;
    while (j < length && kinds[j] == kind) ++j;
    if (kind != 0) runs.push_back(StyleRun{i, j - i, kind});
    i = j;
  }
}

void ApplyGrammarRegexRules(Grammar& grammar, const char16_t* text, int32_t* kinds, int64_t length) {
  // A view, not a copy: the text has to stay alive and unchanged until the last rule has finished
  // matching.
  const std::u16string_view subject(text, size_t(length));
  for (GrammarRule& rule : grammar.rules) {
    // A rule of kind 0 could leave no visible mark, since 0 stands for unmarked, so it is skipped
    // along with rules that have no handle or were switched off.
    if (rule.handle <= 0 || rule.kind == 0 || rule.switchedOff) continue;
    if (!RegexBeginMatchBorrowed(rule.handle, subject, 0)) continue;
    for (;;) {
      const int found = RegexNextMatch(rule.handle);
      if (found < 0) {
        // The match limit (or another match error): the rule ends on this line.
        NoteSlowGrammarRule(grammar, rule);
        break;
      }
      if (found == 0) break;
      const int64_t start = RegexMatchPosition(rule.handle) - 1;  // the wrapper counts from 1
      const int64_t matched = RegexMatchLength(rule.handle);
      // Position 5 with length 3 marks the columns 4 up to but not including 7. An empty match
      // colours nothing, but the loop goes on to the next match.
      if (matched > 0) FillTokenRange(kinds, length, start, start + matched, rule.kind, true);
    }
  }
}

// Looks up each whole word in lower case, so matching ignores case and a key in the table is found
// only if it is lower case itself. Has to run after the regex rules, because it reads their marks
// to decide which words to leave alone.
void ApplyGrammarKeywords(const Grammar& grammar, const char16_t* text, int32_t* kinds, int64_t length) {
  if (grammar.keywordCount <= 0 || grammar.keywords.empty()) return;
  for (int64_t i = 0; i < length;) {
    if (!IsWordChar(text[i])) {
      ++i;
      continue;
    }
    int64_t j = i;
    bool unmarked = true;
    // One marked character rules out the whole word, yet the loop still runs to the word's end so
    // that the outer loop resumes behind it and never looks up the tail of a word.
    for (; j < length && IsWordChar(text[j]); ++j)
      if (kinds[j] != 0) unmarked = false;
    if (unmarked) {
      const auto hit = grammar.keywords.find(LowerWord(text + i, j - i));
      if (hit != grammar.keywords.end()) FillTokenRange(kinds, length, i, j, hit->second, true);
    }
    i = j;
  }
}

void TokenizeLine(Grammar* grammar, const unsigned char* bytes, int64_t count, std::vector<StyleRun>& runs) {
  runs.clear();
  if (!grammar || !bytes || count < 1) return;
  try {
    const int64_t take = BytesForUnits(bytes, count, kTokenizedLineLimit);
    std::u16string text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes), size_t(take)));
    // A four-byte sequence met with one unit to spare brings two, so 16,383 units can grow to
    // 16,385; this trims the text back to the limit.
    if (int64_t(text.size()) > kTokenizedLineLimit) text.resize(size_t(kTokenizedLineLimit));
    const int64_t n = int64_t(text.size());
    if (n == 0) return;
    // One kind per UTF-16 unit, starting at 0 for unmarked; each pass writes into this same array.
    std::vector<int32_t> kinds(size_t(n), 0);
    if (!grammar->builtin) {
      ApplyGrammarRegexRules(*grammar, text.data(), kinds.data(), n);
      ApplyGrammarKeywords(*grammar, text.data(), kinds.data(), n);
    } else {
      switch (grammar->builtinTokenizer) {
        case 1: TokenizeJsonLine(text.data(), kinds.data(), n); break;
        case 2: TokenizeCsvLine(text.data(), kinds.data(), n); break;
        case 3: TokenizeLogLine(text.data(), kinds.data(), n); break;
        // A built-in number without a tokenizer leaves each kind at 0, so the line gets no runs.
        default: break;
      }
    }
    BuildStyleRuns(kinds.data(), n, runs);
  } catch (const std::bad_alloc&) {
    runs.clear();  // fewer colours, never a failure
  }
}
