// The JSON formatter block of the stability suite, with the transient status message check in
// its middle: the formatter on a log line with embedded JSON, on an empty selection, on a line
// with text after the JSON, on a document whose JSON is not on the caret's line, refused in
// large-file mode, a status message that must hold until it expires, and a line without JSON.
// Every preview tab it opens is closed again and the test session made active. GUI thread.
#pragma once

struct StabilitySuiteRun;

// The run's test session is active when the block begins; its preview tabs join run.tab.
void RunJsonFormatterChecks(StabilitySuiteRun& run);
