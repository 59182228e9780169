// The highlight and alert rules self-check ("--test-highlight-rules"): six cases over the rules
// module (logs/rules/): plain and regular-expression matching with
// colours and badges, a rule set saved to a settings file and read back, alerts of live-tail
// lines, 10,000 FATAL lines folded into one notification (timed), painting that never alerts, and
// the tray icon's callbacks and removal. The settings round trip runs on a settings file in the
// private temp folder, so the user's own file is never touched.
#pragma once

#include <string>

// 1 when all six cases passed; the key=value report goes to *details when it is not null.
int RunHighlightRulesTests(std::string* details);
