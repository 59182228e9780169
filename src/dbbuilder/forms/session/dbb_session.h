// The DB Builder sessions: one DbbSession per DB Builder window, the map of open windows, and the
// one SQLite connection that every DB Builder window shares.
//
// Invariants:
//   1. The map is the only list of open DB Builder windows; a session is in it from the end of
//      its window's creation until its close, and its window exists exactly as long.
//   2. Keys are the window numbers in decimal; iteration follows the order the windows were
//      opened, so the "first session" is the oldest window.
//   3. `source` and every view of a session use G_DbbDatabase; source is null exactly when no
//      database is open or the database has no user table.
//   4. G_DbbDemoCopyPath is not empty only while the open database is the demo's working copy.
//
// Plain data, no window calls: the window side (dbbuilder/ui) creates and tears down what the
// numbers name. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace Dbb {

class DbbTableSource;
struct DbbGridContext;
struct DbbForm;
struct DbbLayoutDesigner;
struct DbbListLayoutView;

// Gadget, window and menu numbers are the runtime's numbers, -1 when absent; pointers are null
// when absent.
struct DbbSession {
  int64_t window = -1;
  int64_t table_combo = -1;
  int64_t table_label = -1;
  int64_t find_label = -1;
  int64_t find_field = -1;
  int64_t find_clear_button = -1;
  int64_t counter_label = -1;
  int64_t view_button = -1;
  int64_t designer_button = -1;
  int64_t canvas = -1;
  int64_t form_container = -1;
  int64_t designer_container = -1;
  int64_t view_mode = 0;  // 0 grid, 1 form view, 2 designer
  int64_t menu = 0;       // 0 without a menu bar
  DbbGridContext* grid = nullptr;
  DbbForm* form = nullptr;
  DbbLayoutDesigner* designer = nullptr;
  DbbListLayoutView* list_view = nullptr;
  DbbTableSource* source = nullptr;  // owned by the session
  int64_t data_version = 0;          // PRAGMA data_version at the last synchronisation
  int64_t commit_count = 0;          // the program's commit counter then
};

// The open windows by key, in the order they were opened.
class DbbSessionMap {
 public:
  void Add(int64_t window, DbbSession* session);
  // The session removed, or null when the window has no entry.
  DbbSession* Remove(int64_t window);
  DbbSession* Find(int64_t window) const;
  DbbSession* First() const;
  int64_t Count() const { return int64_t(entries_.size()); }
  // A copy, so that a caller may close windows while it walks them.
  std::vector<DbbSession*> Sessions() const;

 private:
  std::vector<std::pair<std::u16string, DbbSession*>> entries_;
};

inline DbbSessionMap G_DbbSessionMap;
inline sqlite3* G_DbbDatabase = nullptr;
inline std::u16string G_DbbDemoCopyPath;

int64_t DbbSessionCount();
std::u16string DbbSessionKey(int64_t window);

// The synchronisation counters of the open connection (both 0 without one).
void SyncDbbSessionCounters(DbbSession* session);
// True when the connection or the program's commits moved since the session's last sync.
bool DbbSessionOutOfDate(const DbbSession* session);

}  // namespace Dbb
