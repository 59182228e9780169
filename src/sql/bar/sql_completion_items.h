// The candidates of the SQL bar's popup: completions of the word at the caret (table names in a
// table slot, qualified columns after "alias.", else the columns of the query's tables and the
// keywords), the query history and the saved queries. Rebuilt from scratch on every keystroke;
// nothing is cached. GUI thread (reads the session list).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct EditorSession;

struct SqlCompletionItem {
  std::u16string label;       // what the popup shows
  std::u16string insertText;  // what accepting inserts
  std::u16string kind;        // "Keyword", "Table", "Column", "History" or "Saved"
};

// The word being completed: its text, its start (characters before it) and its length.
struct SqlCompletionWord {
  std::u16string text;
  int64_t start = 0;
  int64_t length = 0;
};

// Fills items (cleared first) with the completions for the caret (characters before it; below 1
// counts as 1) in the query, and word with the typed word. `active` is the active tab (may be null).
void SqlAutocomplete(EditorSession* active, std::u16string_view text, int64_t caret,
                     std::vector<SqlCompletionItem>& items, SqlCompletionWord& word);
// One item per history entry that is not blank, most recent first, kind "History".
void BuildSqlHistoryItems(std::vector<SqlCompletionItem>& items);
// One item per saved query with a name, "name: query", kind "Saved".
void BuildSavedQueryItems(std::vector<SqlCompletionItem>& items);
