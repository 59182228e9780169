// The Correlate Logs dialog's rows; see correlate_rows.h.
#include "logs/ui/correlate/correlate_rows.h"

#include <sys/stat.h>

#include <memory>

#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"

namespace {

// Builds the dialog's rows, keeps the adding functions within the source limit and turns the rows
// into sources for the merge. A row without a session stands for a file and is passed on by path;
// a row with one stands for a tab that has no file, and its lines are copied. The tab list and the
// sessions are read directly, so this must run on the GUI thread.
std::u16string Dec(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

}  // namespace

CorrelateSourceRow CorrelateFileRow(const std::string& path, int64_t number) {
  CorrelateSourceRow row;
  row.Tag = LogSourceDefaultTag(path, number);
  row.Type = u"File";
  row.PathOrDocument = path;
  struct stat st {};
  // A file that cannot be examined still gets its row, with size 0. The division below drops the
  // remainder: 1023 bytes show as "0 KB" and 2048 as "2 KB".
  const int64_t bytes = ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
  row.SizeText = Dec(bytes / 1024) + u" KB";
  return row;
}

CorrelateSourceRow CorrelateSessionRow(EditorSession* session, const std::string& document, int64_t number) {
  // A tab that has a file becomes a file row, so the merge gets its path and not the lines held in
  // the editor. The session must not be null.
  if (!session->path.empty()) return CorrelateFileRow(session->path, number);
  CorrelateSourceRow row;
  row.Tag = LogSourceDefaultTag("", number);
  row.Type = u"Open Tab";
  row.PathOrDocument = document;
  row.Session = session;
  row.SizeText = Dec(GetSessionLineCountOrZero(session)) + u" lines";
  return row;
}

bool CorrelateHasSession(const std::vector<CorrelateSourceRow>& rows, const EditorSession* session) {
  // A tab without a file is matched by its session, a tab with one by the exact text of its path.
  // A file row added by hand therefore also keeps its tab from being added twice.
  for (const CorrelateSourceRow& row : rows)
    if (row.Session == session || (!session->path.empty() && row.Session == nullptr && row.PathOrDocument == session->path))
      return true;
  return false;
}

int CorrelateAddOpenTabs(std::vector<CorrelateSourceRow>& rows) {
  int added = 0;
  for (size_t i = 0; i < G_SessionList.size() && rows.size() < kCorrelateMaxSources; ++i) {
    EditorSession* session = G_SessionList[i];
    if (!session || CorrelateHasSession(rows, session)) continue;
    // The tab label counts positions in the session list and the tag number counts rows: if the
    // third tab becomes the second row, it is "Tab 3" with number 2.
    rows.push_back(CorrelateSessionRow(session, "Tab " + std::to_string(i + 1), int64_t(rows.size()) + 1));
    ++added;
  }
  return added;
}

int CorrelateAddFiles(std::vector<CorrelateSourceRow>& rows, const std::vector<std::string>& paths) {
  int added = 0;
  for (const std::string& path : paths) {
    if (rows.size() >= kCorrelateMaxSources) break;
    // Paths are not compared with the rows already there, so choosing a file twice gives two rows.
    rows.push_back(CorrelateFileRow(path, int64_t(rows.size()) + 1));
    ++added;
  }
  return added;
}

std::vector<LogCorrelationSource> CorrelateSourcesOf(const std::vector<CorrelateSourceRow>& rows) {
  std::vector<LogCorrelationSource> sources(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const CorrelateSourceRow& row = rows[i];
    LogCorrelationSource& s = sources[i];
    s.tag = row.Tag;
    // The stored pointer may belong to a tab closed since the row was made. It serves only as a
    // key here; lines are read through the session the lookup returns.
    EditorSession* session = row.Session ? FindOpenSession(row.Session) : nullptr;
    if (!row.Session) {
      s.path = row.PathOrDocument;
    } else if (session) {
      auto lines = std::make_shared<std::vector<std::string>>();
      const int64_t count = GetSessionLineCountOrZero(session);
      lines->reserve(size_t(count));
      // Each line is converted and copied now, so later edits to the tab do not reach the merge.
      for (int64_t line = 0; line < count; ++line) lines->push_back(Utf16ToUtf8(GetSessionLine(session, line)));
      s.copiedLines = std::move(lines);
    } else {
      // An empty list rather than a null one, so the source keeps its tag and its place matching
      // the row.
      s.copiedLines = std::make_shared<std::vector<std::string>>();  // the tab was closed: no lines
    }
  }
  return sources;
}

std::u16string CorrelateRowCell(const CorrelateSourceRow& row, int column) {
  switch (column) {
    case 0: return Utf8ToUtf16(row.Tag);
    case 1: return row.Type;
    case 2: return Utf8ToUtf16(row.PathOrDocument);
    case 3: return row.SizeText;
    default: return u"";
  }
}
