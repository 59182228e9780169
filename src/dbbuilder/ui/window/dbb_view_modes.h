// The window's views and its record work from the toolbar and the menu: the switch between the
// grid, the form view and the designer, the quick find of the toolbar (debounced while the user
// types), new, duplicate, delete, commit and revert of the grid's records.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/data/foundset/found_set.h"
#include "dbbuilder/forms/session/dbb_session.h"

namespace Dbb {

// The quick find's one-shot timer: it runs the find this long after the last change.
inline constexpr int kDbbQuickFindTimer = 5051;
inline constexpr int kDbbQuickFindDelayMs = 250;
// Stores the designer's layout after a drag (the release is drawn first), then looks this often
// whether the store on its worker has ended.
inline constexpr int kDbbDesignerSaveTimer = 5052;
inline constexpr int kDbbDesignerStorePollMs = 15;

// 0 grid, 1 form view, 2 designer; nothing when the session is missing or already there.
void SetDbbViewMode(int64_t mode, DbbSession* session);
// The form view is built again for the session's table and shows the grid's current record.
void ShowDbbFormView(DbbSession* session);

// The WHERE text and parameters of a quick find: every visible column whose declared type holds
// no "INT", in one `dbb_contains(?, "col", ...)` (what `"col" LIKE ? ESCAPE '\' OR ...` matches,
// the text's own %, _ and \ searched as themselves), the text its one parameter. An empty
// condition when no column qualifies.
void BuildDbbQuickFind(DbbTableSource* source, const std::u16string& text, std::u16string* where,
                       std::vector<SqlParam>* params);
// Runs the find now (an empty text shows all records).
void DbbQuickFind(const std::u16string& text, DbbSession* session);
// The find field changed: the find runs once the typing pauses.
void ScheduleDbbQuickFind(DbbSession* session);
// The timer fired: the field's text is searched.
void RunScheduledDbbQuickFind(DbbSession* session);
// The find field's own keys: Enter searches at once.
void InstallDbbFindFieldKeys(DbbSession* session);

// 1 when a record was added (the grid's current row), else 0.
int NewDbbRecord(int showMessages, DbbSession* session);
void DuplicateDbbRecord(DbbSession* session);
void DeleteDbbRecord(DbbSession* session);
void CommitDbbRecord(DbbSession* session);
// Esc: in find mode leaves it (EndDbbFind), else reverts the form's field or record or the grid's row.
void RevertDbbRecord(DbbSession* session);

// Ctrl+F: the form view enters find mode (over the list when it shows one, which the find's end
// returns to); the other views focus the quick find.
void EnterDbbFindMode(DbbSession* session);
// Enter (perform 1) or Esc (0) in find mode: the find runs or is left; begun from the list, the
// list shows again (at its first record after a find). Nothing outside find mode.
void EndDbbFind(DbbSession* session, int perform);
// Makes Enter and Esc in the form's own fields end a find through EndDbbFind.
void InstallDbbFindEnd(DbbSession* session);

}  // namespace Dbb
