// The word-motion self-check; see word_motion_check.h.
#include "selfcheck/view/word_motion_check.h"

#include "core/text/text_utf.h"
#include "selfcheck/common/check_results.h"
#include "view/carets/word_motion.h"

namespace {

constexpr char16_t kMain[] = u"foo bar  baz(qux)";

struct WordCase {
  bool next;  // FindNextWordStart, else FindPrevWordStart
  const char* name;
  const char16_t* text;
  int64_t column;
  int64_t expected;
};

constexpr WordCase kCases[] = {
    {true, "wordmotion_next_from_word_start", kMain, 0, 4},
    {true, "wordmotion_next_from_word_middle", kMain, 1, 4},
    {true, "wordmotion_next_from_space", kMain, 3, 4},
    {true, "wordmotion_next_skips_double_space", kMain, 4, 9},
    {true, "wordmotion_next_stops_at_punct_run", kMain, 9, 12},
    {true, "wordmotion_next_from_punct", kMain, 12, 13},
    {true, "wordmotion_next_to_closing_punct", kMain, 13, 16},
    {true, "wordmotion_next_at_last_run", kMain, 16, -1},
    {true, "wordmotion_next_at_line_end", kMain, 17, -1},
    {true, "wordmotion_next_trailing_space_only", u"abc   ", 0, -1},
    {true, "wordmotion_next_over_tab", u"a\tb", 0, 2},
    {true, "wordmotion_next_empty_line", u"", 0, -1},
    {false, "wordmotion_prev_from_line_end", kMain, 17, 16},
    {false, "wordmotion_prev_from_closing_punct", kMain, 16, 13},
    {false, "wordmotion_prev_from_word_middle", kMain, 15, 13},
    {false, "wordmotion_prev_to_punct_run", kMain, 13, 12},
    {false, "wordmotion_prev_from_punct", kMain, 12, 9},
    {false, "wordmotion_prev_skips_double_space", kMain, 9, 4},
    {false, "wordmotion_prev_to_line_first_word", kMain, 4, 0},
    {false, "wordmotion_prev_from_space", kMain, 3, 0},
    {false, "wordmotion_prev_at_line_start", kMain, 0, -1},
    {false, "wordmotion_prev_leading_space_only", u"   abc", 2, 0},
    {false, "wordmotion_prev_col_beyond_line", kMain, 99, 16},
    {false, "wordmotion_prev_empty_line", u"", 0, -1},
};

}  // namespace

void CheckNextWordStart(std::u16string_view text, int64_t column, int64_t expected, std::string_view name,
                        int64_t* allPassed, std::string* report, std::string* failures) {
  ReportWordStartCase("next", text, column, FindNextWordStart(text, column), expected, name, allPassed, report,
                      failures);
}

int64_t RunWordMotionTests(std::string* out) {
  std::string report = "mode=test-word-motion\r\n", failures;
  int64_t allPassed = 1;
  const auto classCase = [&](const char* name, bool passed, const char* detail) {
    ReportTestResult(name, passed ? 1 : 0, passed ? "" : detail, &allPassed, &report, &failures);
  };
  classCase("wordmotion_class_whitespace", GetWordCharClass(u' ') == 0 && GetWordCharClass(u'\t') == 0,
            "space/tab must be class 0");
  classCase("wordmotion_class_word",
            GetWordCharClass(u'a') == 1 && GetWordCharClass(u'_') == 1 && GetWordCharClass(u'7') == 1,
            "letters/underscore/digits must be class 1");
  classCase("wordmotion_class_punct", GetWordCharClass(u'(') == 2 && GetWordCharClass(u'.') == 2,
            "punctuation must be class 2");
  for (const WordCase& c : kCases)
    (c.next ? CheckNextWordStart : CheckPrevWordStart)(c.text, c.column, c.expected, c.name, &allPassed, &report,
                                                       &failures);
  report += allPassed ? "status=PASS\r\n" : "status=FAIL\r\n";
  if (!failures.empty()) report += "details:\r\n" + failures;
  if (out) *out = report;
  return allPassed;
}
