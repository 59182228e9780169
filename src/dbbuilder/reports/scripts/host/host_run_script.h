// db.runScript (slot 13): runs another stored script of the run's database inside the calling
// run's context, while the caller waits. The called script is wrapped as a top-level run is, so
// its exit step returns from it alone and its variables stay its own. The bridge limits the
// nesting and turns the answers below into the script's errors.
#pragma once

namespace Dbb {

// 1 ran; -1 no script of that exact name; -2 its kind is not "action_tree"; -3 its action tree
// does not compile; -4 no context, or the script failed (its exception stays pending).
int DBB_RunScriptByName(void* host, const char* scriptName);

}  // namespace Dbb
