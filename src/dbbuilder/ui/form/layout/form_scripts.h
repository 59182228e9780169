// How every script of a form reaches the script runner: the nesting limit of ten per form, the
// runner slot (empty: nothing runs, each script counts as going on) and the database's permission
// (refused: nothing runs, each counts as going on). GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/forms/state/dbb_form.h"

namespace Dbb {

inline constexpr int64_t kDbbTriggerDepthLimit = 10;

// The runner's answer for the script: 1 to go on, 0 to cancel. Does not touch trigger_depth.
int64_t DbbFormCallRunner(DbbForm* form, const std::u16string& script, int64_t arg);

// True when a runner is installed but the form's database refused its scripts; the first such
// click after a build says so ("Scripts of this database are disabled.").
bool DbbFormScriptsRefused(DbbForm* form, bool tellOnce);

// The button's action (its static widget's compiled action tree) under the nesting rule; 0.
int DBB_Form_RunStaticAction(int gadget);

}  // namespace Dbb
