// The fuzz targets of this build, registered once at start-up (see fuzz_target.h). A target's
// owner adds one line here when its target lands.
#include "selfcheck/fuzz/csv_parser_fuzz.h"
#include "selfcheck/fuzz/fuzz_target.h"
#include "selfcheck/fuzz/fuzz_random.h"
#include "selfcheck/fuzz/json_parser_fuzz.h"
#include "selfcheck/fuzz/syntax_target.h"
#include "selfcheck/logs/timestamp_fuzz.h"
#include "selfcheck/sqlbar/sql_filter_fuzz.h"

void FuzzRegisterBuiltTargets() {
  RegisterSyntaxFuzzTarget();
  RegisterCsvFuzzTarget();
  RegisterJsonFuzzTarget();
  RegisterSqlFilterFuzzTarget();
  FuzzTargetHooks timestamp;
  timestamp.generate = [] { return MakeTimestampFuzzBytes(FuzzR); };
  timestamp.run = ParseTimestampFuzzBytes;
  FuzzRegisterTarget("timestamp", std::move(timestamp));
}
