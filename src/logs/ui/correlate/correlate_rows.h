// The source rows of the Correlate Logs dialog and what they become for the merge: no window
// here. A row is a file or an open tab; an unsaved tab's lines are copied on the GUI thread so
// that the merge's worker never reads a session.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logs/log_correlation.h"

struct EditorSession;

inline constexpr int kCorrelateMaxSources = 5;

struct CorrelateSourceRow {
  std::string Tag;
  std::u16string Type;             // "File" or "Open Tab"
  std::string PathOrDocument;      // the path, or "Active Document" / "Tab " + the 1-based tab
  EditorSession* Session = nullptr;  // an unsaved tab, else null
  std::u16string SizeText;         // whole KiB + " KB", or the line count + " lines"
};

// A file row numbered `number` (its tag the default tag of the path); a missing file shows 0 KB.
CorrelateSourceRow CorrelateFileRow(const std::string& path, int64_t number);
// The row of a session: a file row when it has a path, else an "Open Tab" row named `document`.
CorrelateSourceRow CorrelateSessionRow(EditorSession* session, const std::string& document, int64_t number);
// Whether the session is a row already: the same session, or a row with its (non-empty) path.
bool CorrelateHasSession(const std::vector<CorrelateSourceRow>& rows, const EditorSession* session);
// "Add Open Tab...": every open session in tab order that is not a row yet, while fewer than
// five rows exist. Answers how many were added.
int CorrelateAddOpenTabs(std::vector<CorrelateSourceRow>& rows);
// "Add File(s)...": each path while fewer than five rows exist. Answers how many were added.
int CorrelateAddFiles(std::vector<CorrelateSourceRow>& rows, const std::vector<std::string>& paths);

// The merge's sources: files by path, unsaved tabs by a copy of their lines (GUI thread).
std::vector<LogCorrelationSource> CorrelateSourcesOf(const std::vector<CorrelateSourceRow>& rows);
// The cells of a row as the list shows them: tag, type, path or document, size.
std::u16string CorrelateRowCell(const CorrelateSourceRow& row, int column);
