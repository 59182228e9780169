// The stability suite's groups that open windows of their own. They live in ui/ and link the
// window runtime, so the runner reaches them through this table, which the program fills at
// start-up; an empty entry reports its group as not built.
#pragma once

#include <functional>

struct StabilitySuiteRun;

struct StabilityWindowGroupSlots {
  // The toolbar drawn on each theme's background and the icons' line-drawing rules.
  std::function<void(StabilitySuiteRun&)> toolbarThemeChecks;
  // The bars alone and in both splits, the vertical bar's moves, the display scale's formulas.
  std::function<void(StabilitySuiteRun&)> splitScrollChecks;
  // The find bar laid out at two widths, then the main window's message helper.
  std::function<void(StabilitySuiteRun&)> findBarAndHandlerChecks;
};
inline StabilityWindowGroupSlots G_StabilityWindowGroups;
