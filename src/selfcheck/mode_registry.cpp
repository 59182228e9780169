// The mode runs of this build, registered once at start-up (see mode_table.h).
#include "selfcheck/mode_table.h"
#include "selfcheck/piece_table_fuzz.h"
#include "selfcheck/piece_table_suite.h"

void SelfCheck_RegisterBuiltModes() {
  // One line per mode as its suite lands, e.g.
  //   SelfCheck_RegisterMode("test-word-wrap", RunWordWrapTests);
  SelfCheck_RegisterMode("fuzz-piece-table", RunPieceTableFuzzMode);
  SelfCheck_RegisterMode("test-piece-table", RunPieceTableTestsMode);
}
