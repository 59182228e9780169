// The SQL bar's run command and the outcome it shows.
//
// ExecuteSqlBarQuery reads the query field (control 89) and takes one of two roads
// (SqlNeedsAnalyticalEngine): the in-place filter of the active CSV tab (sql_bar_inplace_run.h:
// at once for a small tab, on a worker from 12,000 rows); or
// the analytical engine, which runs on a worker as the tab's background operation ("Running
// query…" in grey) while the window goes on. Esc (CancelSqlBarQuery, or the tab's own cancel)
// interrupts the engine: "Query canceled.". The result tab opens when the worker is done. The
// status text (control 92) shows every outcome in its colour; an error marks its stretch in the
// field. Only a query that succeeded enters the history. GUI thread only.
#pragma once

#include <functional>
#include <string>

struct EditorSession;

namespace SqlBarGadgets {
inline constexpr int kBar = 88, kField = 89, kRun = 90, kClose = 91, kStatus = 92, kHistory = 101, kSave = 102,
                     kCopyCli = 105;
}

// Colours (red + 256 * green + 65536 * blue) of the status text.
inline constexpr int kSqlStatusGrey = 120 + 256 * 120 + 65536 * 120;
inline constexpr int kSqlStatusGreen = 80 + 256 * 200 + 65536 * 80;
inline constexpr int kSqlStatusRed = 255 + 256 * 60 + 65536 * 60;
inline constexpr int kSqlStatusOrange = 255 + 256 * 120 + 65536 * 60;

// What the bar asks of the shell; empty slots are skipped.
struct SqlBarSlots {
  std::function<EditorSession*()> activeSession;
  std::function<void(EditorSession*)> updateCommandStates;
  std::function<void(int visible)> setSqlBarVisible;
  // Copy CLI: the command line of the query over the input, copied with the "SQL" label.
  std::function<void(const std::u16string& input, const std::u16string& query, int modified)> copySqlCliCommand;
};
inline SqlBarSlots G_SqlBarSlots;

// The tab the bar works on.
EditorSession* SqlBarActiveSession();
void ExecuteSqlBarQuery();
// 1 while an engine query of the bar runs.
int SqlBarQueryRunning();
// Asks the running engine query to stop (nothing when none runs).
void CancelSqlBarQuery();
// The outcomes both roads show: an error in red with its stretch (1-based, 0 for none) marked
// and the field focused; a query that succeeded into the history; the tab's command states.
void ShowSqlBarError(const std::u16string& error, int64_t position, int64_t length);
void RememberSqlBarQuery(const std::u16string& query);
void UpdateSqlBarCommandStates(EditorSession* session);
// Shows text in the status control in colour.
void ShowSqlBarStatus(const std::u16string& text, int color);
// "Matched: n rows" for the row map the session holds now: the text stays while that row map
// does. RefreshSqlBarMatchedStatus, after each status-line refresh, empties the status text once
// the row map went (Delete Visible Rows, an edit that dropped it) or its tab closed.
void ShowSqlBarMatched(EditorSession* session);
void RefreshSqlBarMatchedStatus();
