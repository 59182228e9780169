// The SQL bar routing self-check ("--test-sqlbar-routing"): how a multi-line query is flattened
// to one line, which queries go to the analytical engine (35 cases), the in-place filter's
// refusal of a function it should never have been handed, and, when the main window exists,
// that Paste, Copy and Select All reach a focused SQL or find field and never the document,
// with the find field's clear button following the find text. Before the main window the field
// cases give their SKIP lines. GUI thread.
#pragma once

#include <string>

// 1 when every case that ran passed; the report goes to *details (when given) and to the mode's log.
int RunSqlBarRoutingTests(std::string* details);
