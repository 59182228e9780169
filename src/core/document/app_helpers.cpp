// Shared small helpers; see app_helpers.h.
#include "core/document/app_helpers.h"

#include <cstdlib>

#include "platform/os/folders.h"

// A relative or empty XDG_CONFIG_HOME is ignored in favour of the home folder. Slashes are added
// only where missing, so "/cfg" and "/cfg/" both give "/cfg/app/" for the name "app", and an empty
// name gives "/cfg/".
std::string GetAppDataSubfolder(std::string_view folderName) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base = xdg && xdg[0] == '/' ? std::string(xdg) : Platform_Folders::HomeDir() + "/.config";
  if (base.empty() || base.back() != '/') base.push_back('/');
  base += folderName;
  if (base.back() != '/') base.push_back('/');
  return base;
}

void SetNdjsonLineHooks(NdjsonGetLine getLine, NdjsonGetLineCount getLineCount) {
  G_NdjsonLineHooks.getLine = getLine;
  G_NdjsonLineHooks.getLineCount = getLineCount;
}

int HotkeyKeyCodesMatch(int64_t configured, int64_t pressed) {
  // Only ASCII letters are folded: 'a' (97) becomes 65, while other codes must match exactly.
  auto upper = [](int64_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
  return upper(configured) == upper(pressed) ? 1 : 0;
}

int StyleRunsHaveToken(const std::vector<StyleRun>& runs, int64_t token, int64_t start, int64_t minLength) {
  for (const StyleRun& r : runs)
    if (r.token == token && (start < 0 || r.start == start) && r.length >= minLength) return 1;
  return 0;
}
