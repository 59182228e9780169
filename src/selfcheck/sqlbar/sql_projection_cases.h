// Two cases of the scripting validation suite over a CSV tab under the in-place SQL filter:
// case 10, grid rows and document rows while filters come and go (edits made through the script
// host stay in the document, the row map follows inserted rows), and case 11, fifty host cell
// edits under changing projections undone and redone exactly. Each prints its console lines,
// appends its report lines and clears *allPassed on a failure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

// Cells are edited and read through the script host's csv procedures of G_QVCallbackTable (the
// host handle of a session is the session); while they are missing, the sub-cases that need them
// print "not built: script cell edits" and are skipped.
//
// The session is reset and filled by each case; lines go to print (console) and *report.
void RunSqlViewDocMappingCase(EditorSession* session, const std::function<void(const std::string&)>& print,
                              std::string* report, int64_t* allPassed);
void RunSqlUndoRedoProjectionsCase(EditorSession* session, const std::function<void(const std::string&)>& print,
                                   std::string* report, int64_t* allPassed);
