// The questions the DB Builder data layer asks the user. The data layer shows no window itself:
// the DB Builder window fills these slots; left empty (headless runs, tests), each question
// takes the answer the data layer gives when it is told not to ask.
#pragma once

#include <functional>
#include <string>

namespace Dbb {

// A Yes/No question with a title; true for Yes.
inline std::function<bool(const std::u16string& title, const std::u16string& text)> G_DbbAskYesNo;

}  // namespace Dbb
