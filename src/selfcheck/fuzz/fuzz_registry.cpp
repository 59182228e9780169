// The fuzz targets of this build, registered once at start-up (see fuzz_target.h). A target's
// owner adds one line here when its target lands.
#include "selfcheck/fuzz/fuzz_target.h"
#include "selfcheck/fuzz/syntax_target.h"

void FuzzRegisterBuiltTargets() {
  RegisterSyntaxFuzzTarget();
}
