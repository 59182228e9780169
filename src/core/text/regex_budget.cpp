// The matching steps of one search call; see regex_budget.h.
#include "core/text/regex_budget.h"

#include "core/text/regex.h"

namespace {

thread_local RegexBudget* t_budget = nullptr;

}  // namespace

RegexBudget::RegexBudget() : left_(int64_t(RegexGetLimits().matchLimit)) {}

RegexBudget::RegexBudget(int64_t steps) : left_(steps) {}

RegexBudgetScope::RegexBudgetScope() : previous_(t_budget) {
  if (previous_) return;  // part of a call that has one
  own_.emplace();
  t_budget = &*own_;
}

RegexBudgetScope::RegexBudgetScope(RegexBudget* shared) : previous_(t_budget) { t_budget = shared; }

RegexBudgetScope::~RegexBudgetScope() {
  t_budget = previous_;
}

RegexBudget* CurrentRegexBudget() { return t_budget; }
