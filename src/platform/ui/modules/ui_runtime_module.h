// Libraries the runtime opens on first use instead of linking them (the web view, media
// playback): a program that never needs one never loads it or binds its symbols.
#pragma once

#include <string>

namespace Ui {

// Opens `library` beside the runtime's own library, else by the loader's search, and returns the
// address of `symbol` in it; null when either fails, with the reason in *why (never null then).
void* OpenRuntimeModuleSymbol(const char* library, const char* symbol, std::string* why);

}  // namespace Ui
