// The tab hit-test self-check ("--test-tab-hittest"): three tabs of its own on a hidden harness
// window's tab-bar canvas, probed at positions computed from the tab bar's width rules at the
// display's scale (tab edges, bodies, close areas, misses, and the scroll buttons of a bar too
// narrow for the tabs). Everything it changes is put back.
#pragma once

#include <cstdint>
#include <string>

// 1 when all 23 cases passed. The report: "mode=test-tab-hittest", the scale lines, the counts,
// "status=PASS|FAIL", "details:" and one "[PASS]" or "[FAIL]" line per case (CR LF lines).
int64_t RunTabHitTestTests(std::string* report);
