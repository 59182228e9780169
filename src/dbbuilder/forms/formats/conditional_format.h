// Conditional formats of form and list-layout widgets: a widget's rules, compiled once when its
// layout is read, and the evaluation that picks the formatting of one record (the first rule
// whose condition is true decides every field of the result).
//
// A rule owns its compiled condition; emptying or destroying a rule list frees them. The
// evaluation keeps no state between calls; what it logs goes to the DB Builder log at level 1.
// A painter that repaints often hands in a DbbLogOnce, which lets each distinct message through
// once until the painter resets it (when the layout is read again). Headless; GUI thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "dbbuilder/data/expr/expr_tree.h"

namespace Dbb {

struct ExprContext;

// One compiled rule. Colours are red + 256 green + 65536 blue, -1 for no change. A copy compiles
// its own condition from the text (compiled expressions are not shared).
struct DbbFormatRule {
  std::u16string condition_text;  // as written in the layout, "" when none
  ExprPtr condition;              // null when the text was empty or did not compile
  int64_t fill_color = -1;
  int64_t text_color = -1;
  int64_t bold = 0;    // non-zero: bold
  int64_t italic = 0;  // non-zero: italic

  DbbFormatRule() = default;
  DbbFormatRule(DbbFormatRule&&) noexcept = default;
  DbbFormatRule& operator=(DbbFormatRule&&) noexcept = default;
  DbbFormatRule(const DbbFormatRule& other);
  DbbFormatRule& operator=(const DbbFormatRule& other);
};

using DbbFormatRuleList = std::vector<DbbFormatRule>;

// The formatting chosen for one record; belongs to the caller.
struct DbbFormatResult {
  int64_t matched = 0;
  int64_t fill_color = -1;
  int64_t text_color = -1;
  int64_t bold = 0;
  int64_t italic = 0;
};

// The messages already written for one widget (or one layout); Reset lets them through again.
class DbbLogOnce {
 public:
  // True the first time the message is offered since the last reset.
  bool First(const std::u16string& message) { return seen_.insert(message).second; }
  void Reset() { seen_.clear(); }

 private:
  std::set<std::u16string> seen_;
};

// A rule with its condition compiled; an empty text gives no condition. When the text does not
// compile, *error (when given) receives the compiler's message and the rule has no condition.
DbbFormatRule DbbCompileFormatRule(const std::u16string& conditionText, int64_t fillColor, int64_t textColor,
                                   int64_t bold, int64_t italic, std::u16string* error = nullptr);

// 1 when a rule matched, else 0; *result is reset first (colours -1, flags 0) and then holds the
// matched rule's fields. A null result answers 0; an empty list or a null context answers 0
// without logging. A rule without a condition logs "Conditional format rule syntax error: " + its
// text, a failed evaluation "Conditional format rule evaluation error: " + the error; both go on
// with the next rule. `once` (optional) keeps repeated messages out of the log.
int EvalConditionalFormat(const DbbFormatRuleList* rules, const ExprContext* context, DbbFormatResult* result,
                          DbbLogOnce* once = nullptr);

// Frees every compiled condition and empties the list. Returns 0.
int FreeConditionalFormatRules(DbbFormatRuleList* rules);

}  // namespace Dbb
