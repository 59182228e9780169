// The SQL bar's history of run queries and its saved queries (the lists of sql_history.h), and
// the recall array the query field's Up and Down keys step through.
//
// Recall: with nothing shown, Up shows the newest entry and every further Up an older one; Down
// steps back towards the newest, and past it to the empty field. GUI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sql/bar/sql_history.h"

inline constexpr size_t kSqlHistoryLimit = 100;

// Trimmed; an empty query is ignored; an equal entry moves to the front, stamped with the time
// it ran (never before the entry it goes ahead of); at most 100 kept.
void AddSqlHistoryEntry(std::u16string_view query);
void ClearSqlHistory();
// The history with the times its entries ran, and the history set from such a list.
std::vector<SqlHistoryEntry> SqlHistoryEntries();
void SetSqlHistoryEntries(const std::vector<SqlHistoryEntry>& entries);
// Adds or replaces (name compared without letter case) a saved query; both trimmed, empty ignored.
void SaveSqlQuery(std::u16string_view name, std::u16string_view query);

// Removes the first saved query of that name (letter case ignored, blanks trimmed); a blank
// name or no match changes nothing.
void DeleteSavedSqlQuery(std::u16string_view name);
// The lists copied into the caller's (cleared first).
void CopySqlHistory(std::vector<std::u16string>& list);
void CopySavedSqlQueries(std::vector<SqlSavedQuery>& list);

// The recall array is refilled from the history and nothing is shown.
void RebuildSqlHistoryArray();
// One step of Up (older = true) or Down. true with the text to show ("" for the empty field);
// false when there is nothing to recall (the field stays as it is).
bool StepSqlHistoryRecall(bool older, std::u16string* text);
// The entry shown, -1 when none.
int SqlHistoryRecallPosition();
