// The core editing suite's JSON grid and NDJSON grid cases: the JSON array grid over fixture
// files (column union in source order, header, cell texts, refusals, the status-bar hint, five
// load-and-free cycles) and the NDJSON model over a three-line document. GUI thread.
#pragma once

#include <string>

struct EditorSession;

// Runs the cases on `session`, the fixtures written into `folder` (which the caller removes).
// Answers the failure texts, each ending with CR LF; "" when every check held. The session's
// path and hint cache are put back; its text is left holding the NDJSON fixture.
std::string RunJsonGridCoreCases(EditorSession* session, const std::string& folder);
