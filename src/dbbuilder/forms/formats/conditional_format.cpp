// Conditional format rules and their evaluation; see conditional_format.h.
#include "dbbuilder/forms/formats/conditional_format.h"

#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/expr/expr_eval.h"
#include "dbbuilder/data/expr/expr_parser.h"
#include "dbbuilder/data/expr/expr_value.h"

namespace Dbb {

namespace {

bool EqualsFalseIgnoringCase(const std::u16string& text) {
  static constexpr char16_t kFalse[] = u"false";
  // The length test also keeps the loop below within the text.
  if (text.size() != 5) return false;
  for (size_t i = 0; i < 5; ++i) {
    char16_t c = text[i];
    // Only ASCII capitals are folded, by adding 32 ('F' 70 becomes 'f' 102). Blanks are not
    // trimmed, so " false" does not match.
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (c != kFalse[i]) return false;
  }
  return true;
}

// The truth of a condition's value by its kind: a real is true unless it equals 0.0 (so -0.0 is
// false and NaN true); a text unless it is "", "0" or "false" in any case; null and errors never.
bool IsTrue(const ExprValue& v) {
  switch (v.kind) {
    case Value_Integer:
    case Value_Boolean: return v.intValue != 0;
    case Value_Real: return !(v.realValue == 0.0);
    case Value_Text: return !v.text.empty() && v.text != u"0" && !EqualsFalseIgnoringCase(v.text);
    default: return false;
  }
}

void Log(const std::u16string& message, DbbLogOnce* once) {
  // Without a DbbLogOnce every message is written. With one, First both asks and records, so it
  // must be called just once per message.
  if (!once || once->First(message)) DbbLog(1, message);
}

}  // namespace

DbbFormatRule::DbbFormatRule(const DbbFormatRule& other)
    : condition_text(other.condition_text),
      fill_color(other.fill_color),
      text_color(other.text_color),
      bold(other.bold),
      italic(other.italic) {
  // Compiled anew only when the source has a condition. A rule whose text failed to compile stays
  // without one in the copy, and no second attempt is made.
  if (other.condition) condition.reset(ExprCompile(condition_text));
}

DbbFormatRule& DbbFormatRule::operator=(const DbbFormatRule& other) {
  // The copy is finished before it is moved in, so an exception while copying leaves this rule as
  // it was. The self test spares a needless compile.
  if (this != &other) *this = DbbFormatRule(other);
  return *this;
}

DbbFormatRule DbbCompileFormatRule(const std::u16string& conditionText, int64_t fillColor, int64_t textColor,
                                   int64_t bold, int64_t italic, std::u16string* error) {
  DbbFormatRule rule;
  rule.condition_text = conditionText;
  rule.fill_color = fillColor;
  rule.text_color = textColor;
  rule.bold = bold;
  rule.italic = italic;
  if (!conditionText.empty()) {
    std::u16string why;
    ExprPtr compiled(ExprCompile(conditionText, &why));
    // A returned tree is not enough: ExprIsOk must accept it too. A rejected tree is freed with
    // compiled when the block ends, and *error is written only on this failure.
    if (compiled && ExprIsOk(compiled.get()))
      rule.condition = std::move(compiled);
    else if (error)
      *error = why;
  }
  return rule;
}

int EvalConditionalFormat(const DbbFormatRuleList* rules, const ExprContext* context, DbbFormatResult* result,
                          DbbLogOnce* once) {
  if (!result) return 0;
  *result = DbbFormatResult{};
  if (!rules || rules->empty() || !context) return 0;
  for (const DbbFormatRule& rule : *rules) {
    // An empty text and a text that did not compile look the same here: both have no condition and
    // are logged as a syntax error.
    if (!rule.condition) {
      Log(u"Conditional format rule syntax error: " + rule.condition_text, once);
      continue;
    }
    ExprValue value;
    // A rule that fails to evaluate is passed over, so it cannot hide a later rule that matches.
    if (!ExprEvaluate(rule.condition.get(), context, &value)) {
      Log(u"Conditional format rule evaluation error: " + value.errorMessage, once);
      continue;
    }
    if (!IsTrue(value)) continue;
    result->matched = 1;
    // The whole result comes from this one rule, including its -1 for no change. If it only sets
    // bold and a later true rule has a fill colour, the fill stays -1.
    result->fill_color = rule.fill_color;
    result->text_color = rule.text_color;
    result->bold = rule.bold;
    result->italic = rule.italic;
    return 1;
  }
  return 0;
}

int FreeConditionalFormatRules(DbbFormatRuleList* rules) {
  if (!rules) return 0;
  for (DbbFormatRule& rule : *rules) rule.condition.reset();
  rules->clear();
  return 0;
}

}  // namespace Dbb
