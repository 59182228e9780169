// The current user's name and number separators, as DB Builder shows and reads values.
//
// The separators come from the user's LC_NUMERIC (LC_ALL, LC_NUMERIC, LANG), read once through
// newlocale/nl_langinfo_l and never from the process locale, which the GUI toolkit may change.
// When that locale is not installed, or gives no answer, they are "." and ",".
#pragma once

#include <string>

namespace Dbb {

// The user's decimal separator; "." when the system gives none.
std::u16string LocaleDecimalSeparator();
// The user's thousands separator; "," when the system gives none.
std::u16string LocaleThousandsSeparator();

// Replaces the separators read from the system (tests, and a preference that picks them).
// An empty text puts the system's value back.
void SetLocaleSeparators(const std::u16string& decimal, const std::u16string& thousands);

// Reads the separators of a named locale ("" = the user's environment); the fallbacks when the
// locale cannot be loaded or answers with an empty text.
void ReadLocaleSeparators(const char* localeName, std::u16string& decimal, std::u16string& thousands);

// USERNAME, else USER, else the password database's account name, else "User"; never empty.
std::u16string CurrentUserName();

}  // namespace Dbb
