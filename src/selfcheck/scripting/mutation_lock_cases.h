// The scripting suite's case 13: which session states lock a CSV document against edits. The
// projections (in-place SQL row map, column filter, sort) leave it open; filter-as-you-type, Live
// Tail, the JSON grid and a read-only view lock it, for the grid's edit commands, the script
// host's mutation procedures and the bulk commands alike, and the lock goes with the state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

// Runs on the suite session (reset afterwards); clears *allPassed when a sub-case fails.
void RunMutationLockMatrixCase(EditorSession* session, const std::function<void(const std::string&)>& print,
                               std::string* report, int64_t* allPassed);
