// The questions and boxes of the DB Builder data layer, and the neighbours it calls up the
// layers. The data layer shows no window itself: the DB Builder window fills these slots; left
// empty (headless runs, tests), each question takes the answer the data layer gives when it is
// told not to ask, and no box is shown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Dbb {

// A Yes/No question with a title; true for Yes.
inline std::function<bool(const std::u16string& title, const std::u16string& text)> G_DbbAskYesNo;

// Posts a custom event (number, object, event type) to a window. Any thread may call it, so it is
// set once at start-up, before any count runs. Empty: the event is not sent.
inline std::function<void(int64_t window, int64_t event, int64_t object, int64_t type)> G_DbbPostWindowEvent;

enum DbbMessageIcon : int { DbbIcon_Information = 0, DbbIcon_Warning = 1, DbbIcon_Error = 2 };
enum DbbAnswer : int { DbbAnswer_Cancel = 0, DbbAnswer_Yes = 1, DbbAnswer_No = 2 };

// A Yes/No/Cancel question with an icon; a DbbAnswer. Empty: Cancel.
inline std::function<int(const std::u16string& title, const std::u16string& text, int icon)> G_DbbAskYesNoCancel;
// A message box with an icon and an OK button. Empty: not shown.
inline std::function<void(const std::u16string& title, const std::u16string& text, int icon)> G_DbbMessageBox;
// A save-file requester: title, proposed file name, patterns ("Name|*.x|..."); the chosen path,
// empty when cancelled. Empty: cancelled.
inline std::function<std::u16string(const std::u16string& title, const std::u16string& file,
                                    const std::u16string& patterns)>
    G_DbbSaveFileRequester;
// Whether the window exists and is visible. Empty: no.
inline std::function<bool(int64_t window)> G_DbbIsWindowVisible;

// The transaction of the DB Builder global variables, which the globals store fills: begun
// before a record commit's BEGIN IMMEDIATE, persisted inside it just before its COMMIT (0 fails
// the commit with the reason in *error, and the record rolls back with the globals), committed
// after its COMMIT, rolled back after its ROLLBACK. Each empty: nothing to do.
struct DbbGlobalsTransactionSlots {
  std::function<int()> begin;
  std::function<int(std::u16string* error)> persist;
  std::function<int()> commit;
  std::function<int()> rollback;
};
inline DbbGlobalsTransactionSlots G_DbbGlobalsTransaction;

}  // namespace Dbb
