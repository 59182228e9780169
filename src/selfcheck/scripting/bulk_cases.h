// The scripting suite's bulk cases: 12 (the CSV bulk commands under in-place SQL filters, each one
// undo step, mixed with plain edits, a chain of five, a refused disk budget), 13 (the mutation
// lock matrix, mutation_lock_cases.h), 14 (deleting
// visible rows scales with the rows) and 15 (a tight loop of script edits, timed, never failing).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

// Resets the session (row map and undo snapshots included) to a comma-separated table of the text,
// shown as a grid: how every bulk and lock case starts.
void LoadCsvCaseSession(EditorSession* s, const std::u16string& text);

// Runs the case named by its report key on the suite session (12, 13) or sessions of its own (14,
// 15); false for a key that is not one of these.
bool RunScriptingBulkCase(const std::string& key, EditorSession* suiteSession,
                          const std::function<void(const std::string&)>& print, std::string* report,
                          int64_t* allPassed);
