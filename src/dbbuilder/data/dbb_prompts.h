// The questions the DB Builder data layer asks the user. The data layer shows no window itself:
// the DB Builder window fills these slots; left empty (headless runs, tests), each question
// takes the answer the data layer gives when it is told not to ask.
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

}  // namespace Dbb
