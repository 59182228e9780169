// The program's version: what About, --version, the command line's JSON envelope and the HTTP
// user agent show, what the update check compares with the newest release and what a plugin's
// minimum program version is checked against. Its one source is the project's version in
// CMakeLists.txt, generated into generated/program_version_number.h as QUORVEX_VERSION.
#pragma once

#include "generated/program_version_number.h"

inline constexpr char kProgramVersionText[] = QUORVEX_VERSION;
inline constexpr char16_t kProgramVersion[] = u"" QUORVEX_VERSION;
