// The size and date bounds typed in the Find Files dialog. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string_view>

// "1.5 MB" -> 1048576 (digits after a point are dropped), "1K", " 2 kb ", "300"; K, M, G (with or
// without "B") multiply by 1024, 1048576, 1073741824. Text that is no number reads as 0; empty or
// negative gives -1 (no bound). Saturates instead of overflowing.
int64_t ParseSizeText(std::u16string_view text);

// "YYYY-MM-DD" with an optional " HH[:MM[:SS]]" -> the local calendar value (seconds since 1970
// counted in local time); without a time 00:00:00, or 23:59:59 with `endOfDay`. 0 for an empty
// text, -1 for an invalid one (year outside 1970..2099, a field out of range, a day the month does
// not have).
int64_t ParseDateText(std::u16string_view text, bool endOfDay);

// A sign and the digits after it (the rest ignored); text that is no number reads as 0.
int64_t ParseWholeNumberText(std::u16string_view text);
