// Running a recipe; see recipe_run.h.
#include "scripting/recipes/recipe_run.h"

#include <sys/stat.h>

#include "core/text/text_utf.h"
#include "scripting/editor_host/editor_host.h"
#include "scripting/runs/script_runs.h"

// Checks first that the path names a regular file with bytes in it, then hands over to
// RunScriptFile, which reads the file afresh and reports one that vanished in between.
int RunRecipeFile(EditorSession* session, const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    if (EditorHostHasWindow()) EditorHostStatus(u"Recipe not found: " + Utf8ToUtf16(path));
    return 0;
  }
  return RunScriptFile(session, path, kScriptTimeLimitMs);
}
