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

// The script host's cell procedures (the scripting host fills them): set answers 0 when the
// field was rewritten, 1 when refused. While empty, the sub-cases that edit through the host
// print "not built: script cell edits" and are skipped.
struct SqlCheckCellSlots {
  std::function<int(EditorSession*, int64_t row, int64_t column, const std::string& utf8)> setCell;
  std::function<std::string(EditorSession*, int64_t row, int64_t column)> getCell;
};
inline SqlCheckCellSlots G_SqlCheckCellSlots;

// The session is reset and filled by each case; lines go to print (console) and *report.
void RunSqlViewDocMappingCase(EditorSession* session, const std::function<void(const std::string&)>& print,
                              std::string* report, int* allPassed);
void RunSqlUndoRedoProjectionsCase(EditorSession* session, const std::function<void(const std::string&)>& print,
                                   std::string* report, int* allPassed);
