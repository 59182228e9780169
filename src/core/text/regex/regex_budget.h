// The matching steps one search call may spend, over all its lines and start positions.
//
// PCRE2's match limit counts the steps of one start position: a pattern that backtracks hard at
// every start of many short lines never reaches it, and a search can run for minutes to answer
// "no match". A search call therefore holds one RegexBudget (RegexGetLimits().matchLimit steps),
// and every match the wrapper (core/text/regex/regex.h) and the byte build (core/text/regex/regex_bytes.h)
// run on a thread where a budget is in place is charged to it. Once it is spent, every further
// match of the call fails with the match limit's error, so the search stops with that error.
//
// Two tiers keep ordinary searches as fast as they were:
//   - every match first runs as before, under a low per-start limit (G_RegexQuickStepLimit);
//     one that stays under it is cheap by construction (at most that many steps per start
//     position) and is not charged;
//   - a match that reaches it is charged that much and run again in a counting form (the
//     pattern compiled with a callout before every item, each callout one step), which charges
//     every step to the budget and stops the match when the budget is spent.
// The answer is the same either way; only the cost is counted. Steps, not time: the same search
// over the same text stops at the same place on any machine.
//
// Scopes. RegexBudgetScope() at a search entry point gives the call a budget of its own, unless
// this thread already works for a call with one (the entry point is then a part of that call,
// as each file of Find in Files or each step of Find All). Threads that work for a call (the
// parts of a scan on several cores, the helpers of Find in Files) and later steps of a
// time-sliced call join its budget with RegexBudgetScope(&budget). Without a budget a match runs
// under the per-start limits alone, as every match outside a search does.
//
// Parts on several threads spend one budget in no fixed order: once it is spent, every part
// fails at whatever line it had reached. A search on several threads that ends with a match
// error is therefore run again on one thread from the budget it started with (Restore), which
// gives the answer a single thread would have given.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "core/text/regex/regex.h"

// A match that takes more steps than this at one start position is run again, counted.
inline uint32_t G_RegexQuickStepLimit = 5000;

class RegexBudget {
 public:
  RegexBudget() : RegexBudget(int64_t(RegexGetLimits().matchLimit)) {}  // the program-wide match limit
  explicit RegexBudget(int64_t steps) : left_(steps) {}
  RegexBudget(const RegexBudget&) = delete;
  RegexBudget& operator=(const RegexBudget&) = delete;

  // Charges `steps`; false once the budget is spent (it stays spent).
  bool Take(int64_t steps) { return left_.fetch_sub(steps, std::memory_order_relaxed) - steps >= 0; }
  bool Spent() const { return left_.load(std::memory_order_relaxed) < 0; }
  int64_t Left() const { return left_.load(std::memory_order_relaxed); }
  // Back to `left` steps: a search run on several threads at once that stopped with a match error
  // is run again on one, from what it had at its start, so that where it stops (and what it found
  // before) does not depend on which thread spent the last step.
  void Restore(int64_t left) { left_.store(left, std::memory_order_relaxed); }

 private:
  std::atomic<int64_t> left_;
};

// Defined with the wrapper's per-thread state (regex.cpp).
class RegexBudgetScope {
 public:
  // A budget of the scope's own for a new search call, unless one is in place on this thread.
  RegexBudgetScope();
  // `shared` in place on this thread for the scope's life (null: none).
  explicit RegexBudgetScope(RegexBudget* shared);
  ~RegexBudgetScope();
  RegexBudgetScope(const RegexBudgetScope&) = delete;
  RegexBudgetScope& operator=(const RegexBudgetScope&) = delete;

 private:
  RegexBudget* previous_ = nullptr;
  std::optional<RegexBudget> own_;
};

// The budget matches on this thread are charged to, or null.
RegexBudget* CurrentRegexBudget();
