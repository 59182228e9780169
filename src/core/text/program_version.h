// The program's version: what the update check compares with the newest release (also in its
// HTTP user agent) and what a plugin's minimum program version is checked against.
#pragma once

inline constexpr char16_t kProgramVersion[] = u"1.2.0";
