// The result tab of a query; see sql_result_tab.h.
#include "sql/run/sql_result_tab.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "core/buffer/piece_table.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "sql/run/sql_run.h"
#include "sql/run/sql_temp_files.h"

namespace {

constexpr int64_t kLineEndingLf = 1;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool ReadWhole(const std::string& path, int64_t size, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.resize(static_cast<size_t>(size));
  in.read(bytes.data(), size);
  bytes.resize(static_cast<size_t>(in.gcount()));
  return true;
}

EditorSession* NewTab() {
  const auto& make = Document_Core::G_DocumentHooks.newSession;
  return make ? make() : CreateEditorSession(G_ActiveTab);
}

void ShowAsResultGrid(EditorSession* s) {
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvGridView = 1;
  TableModeOf(s).CsvFreezeHeader = 1;
  TableModeOf(s).CsvDelimiter.assign(1, u',');
}

}  // namespace

EditorSession* OpenSqlResultTab(const std::string& resultPath, bool removeFolder) {
  struct stat st {};
  if (::stat(resultPath.c_str(), &st) != 0) return nullptr;
  const int64_t size = static_cast<int64_t>(st.st_size);
  std::string bytes;
  const bool whole = size <= G_SqlResultReadWholeBytes;
  if (whole && !ReadWhole(resultPath, size, bytes)) return nullptr;

  EditorSession* s = NewTab();
  if (!s) return nullptr;
  const SqlRunSlots& slots = G_SqlRunSlots;
  const auto activate = [&slots, s] {
    if (slots.windowExists && slots.windowExists() && slots.activateResultTab) slots.activateResultTab(s);
  };
  // A result read over time is a background operation of its tab, and no tab is activated while
  // one runs: the new tab comes to the front first, as a small result's does once it is read.
  if (!whole) activate();
  if (whole) {
    // A tab made just now is already an empty document; resetting it would repaint the source
    // tab still shown (a big grid) for nothing.
    if (!s->path.empty() || Document_Core::GetLength(s->text) > 0 || s->text.modified) ResetSessionToNewDocument(s);
    Document_Core::SetText(s->text, Utf8ToUtf16(bytes), "", kLineEndingLf);
    s->path.clear();
    s->text.modified = 0;
    s->stamp.modified = 0;
    if (removeFolder) RemoveSqlTempFolder(FolderOf(resultPath));
  } else if (removeFolder) {
    // The tab reads the file over time (or maps it), untitled, and deletes it once nothing reads
    // it; the folder goes at once.
    const std::string moved = MoveSqlResultOutOfFolder(resultPath);
    if (moved.empty() || !Document_Core::OpenTempFileAsUntitled(s, moved)) {
      if (!moved.empty()) ::unlink(moved.c_str());
      DestroyEditorSession(s);
      return nullptr;
    }
  } else if (!Document_Core::OpenPathUsingCurrentPreferences(s, resultPath)) {  // the caller's file
    DestroyEditorSession(s);
    return nullptr;
  }
  ShowAsResultGrid(s);
  if (const auto& changed = Document_Core::G_DocumentHooks.onSessionTextChanged) changed(s, 0);
  if (whole) activate();
  return s;
}
