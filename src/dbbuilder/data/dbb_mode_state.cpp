// DB Builder's mode flag and entry counter; see dbb_mode_state.h.
#include "dbbuilder/data/dbb_mode_state.h"

namespace Dbb {

namespace {
int g_active = 0;
int64_t g_entries = 0;
}  // namespace

int EnterDbbMode() {
  if (!g_active) ++g_entries;
  g_active = 1;
  return 1;
}

int LeaveDbbMode() {
  g_active = 0;
  return 1;
}

int IsDbbModeActive() { return g_active; }
int64_t GetDbbOpenCount() { return g_entries; }

}  // namespace Dbb
