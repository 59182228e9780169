// Recent files and remembered positions; see recent_files.h.
#include "core/document/recent_files.h"
#include "core/document/large/large_file_buffer.h"

#include <algorithm>
#include <set>
#include <sys/stat.h>
#include <vector>

#include "core/archive/archive_decompress.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/session/caret_slots.h"
#include "core/files/path_identity.h"
#include "core/text/text_utf.h"

namespace Document_Core {

namespace {

// Follows symbolic links, since `stat` does. Everything that is not a directory passes, not just
// regular files; an empty path or a failed `stat` counts as missing.
bool IsExistingFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// One entry as the list keeps it: CR and LF removed, then normalised.
std::string CleanEntry(std::string_view text) {
  // The list is one string with a line break between entries, so a break left inside a path would
  // split it into two entries when the list is next read.
  std::string s;
  for (char c : text)
    if (c != '\r' && c != '\n') s.push_back(c);
  return NormalizedAbsolutePath(s);
}

void ShowError(const std::u16string& text) { ShowMessage(u"Error", text, kMsgOk | kMsgIconError); }

}  // namespace

void SetRecentFilesText(const std::string& text) { G_RecentFilesText = text; }
const std::string& GetRecentFilesText() { return G_RecentFilesText; }
void MarkSettingsDirty() { G_ConfigDirty = 1; }

// Adds the file only if it exists now. The path goes on as it was given, because
// AddRecentOpenedFile cleans it itself and tests both spellings against the decompressed copies.
int AddRecentFile(const std::string& path) {
  const std::string p = CleanEntry(path);
  if (p.empty() || !IsExistingFile(p)) return 0;
  return AddRecentOpenedFile(path);
}

// Puts the path first and rebuilds the rest of the list behind it, without checking that the file
// exists. Returns 1 only when the stored text changed.
int AddRecentOpenedFile(const std::string& path) {
  const std::string p = CleanEntry(path);
  if (p.empty()) return 0;
  // A tab of a compressed file lists the compressed file, never the copy it reads.
  if (Platform_Archive::IsDecompressedTempCopy(p) || Platform_Archive::IsDecompressedTempCopy(path)) return 0;
  // Seeding both with the new path moves an entry already listed to the front instead of doubling
  // it: adding B to A, B, C gives B, A, C.
  std::vector<std::string> list{p};
  std::set<std::string> seen{p};
  std::string old = G_RecentFilesText;
  // Older settings may hold CR LF or CR separators.
  std::string normalised;
  for (size_t i = 0; i < old.size(); ++i) {
    if (old[i] == '\r') {
      normalised.push_back('\n');
      if (i + 1 < old.size() && old[i + 1] == '\n') ++i;
    } else {
      normalised.push_back(old[i]);
    }
  }
  size_t start = 0;
  // `start` may equal the size, where `substr` still yields an empty view; one past it would
  // throw. The last pass sets `end` to the size, so `start` ends up beyond it and the loop stops.
  while (list.size() < size_t(kRecentFilesMax) && start <= normalised.size()) {
    size_t end = normalised.find('\n', start);
    if (end == std::string::npos) end = normalised.size();
    const std::string item = CleanEntry(std::string_view(normalised).substr(start, end - start));
    if (!item.empty() && seen.insert(item).second) list.push_back(item);
    start = end + 1;
  }
  std::string text;
  for (const std::string& item : list) {
    if (!text.empty()) text += '\n';
    text += item;
  }
  // Compared with the text as stored, not the normalised one, so a list with CR separators is
  // rewritten even if its entries stay the same. Reopening the newest file normally ends here,
  // leaving settings and menu alone.
  if (text == old) return 0;
  SetRecentFilesText(text);
  MarkSettingsDirty();
  if (G_DocumentHooks.rebuildRecentFilesMenu) G_DocumentHooks.rebuildRecentFilesMenu();
  return 1;
}

void OpenRecentFileByMenuId(EditorSession* session, int64_t id) {
  const int64_t position = id - Cmd_FirstRecentFile;
  if (position < 0 || position >= kRecentMenuEntries || !G_DocumentHooks.recentMenuPath) return;
  const std::string path = G_DocumentHooks.recentMenuPath(position);
  if (path.empty()) return;
  if (IsExistingFile(path)) {
    OpenFileInNewSession(session, path);
    return;
  }
  // The missing file's entry stays in the list; only the menu is built again.
  ShowError(u"Could not open file (file not found):\r\n" + Utf8ToUtf16(path));
  if (G_DocumentHooks.rebuildRecentFilesMenu) G_DocumentHooks.rebuildRecentFilesMenu();
}

// Returns 0 when the page is hidden or no link lies at the point, and 1 once a link is hit, even
// if its path is empty or its file is gone.
int OpenWelcomeRecentFileAt(EditorSession* session, int x, int y) {
  if (!G_DocumentHooks.shouldShowWelcomePage || !G_DocumentHooks.shouldShowWelcomePage()) return 0;
  if (!G_DocumentHooks.welcomeLinkAtPoint) return 0;
  const int64_t index = G_DocumentHooks.welcomeLinkAtPoint(x, y);
  if (index < 0) return 0;
  const std::string path = G_DocumentHooks.welcomeLinkPath ? G_DocumentHooks.welcomeLinkPath(index) : std::string();
  if (path.empty()) return 1;
  if (!IsExistingFile(path))
    ShowError(u"Could not open file:\r\n" + Utf8ToUtf16(path));
  else
    OpenFileInNewSession(session, path);
  return 1;
}

std::string FilePositionKey(const std::string& path) { return NormalizedAbsolutePath(path); }

// An empty `path` means the session's own file. OpenLargeFileInSession relies on this: it saves
// before it replaces `session->path`, so the caret is stored under the file being left.
void SaveFilePosition(EditorSession* session, const std::string& path) {
  if (!session) return;
  const std::string key = FilePositionKey(path.empty() ? session->path : path);
  if (key.empty()) return;
  FilePositionMemo& m = G_FilePositions[key];
  const CaretPlacement at = CaretPlacementOf(session);
  m.caretLine = at.caretLine;
  m.caretColumn = at.caretColumn;
  m.topLine = at.topLine;
  m.firstColumn = at.firstColumn;
}

int RestoreFilePosition(EditorSession* session, const std::string& path) {
  if (!session) return 0;
  const std::string key = FilePositionKey(path.empty() ? session->path : path);
  if (key.empty()) return 0;
  const auto it = G_FilePositions.find(key);
  if (it == G_FilePositions.end()) return 0;
  const FilePositionMemo& m = it->second;
  // At least 1, because `std::clamp` needs an upper bound that is not below the lower one.
  const int64_t lines = std::max<int64_t>(1, GetSessionLineCount(session));
  const int64_t line = std::clamp<int64_t>(m.caretLine, 0, lines - 1);
  // A line far past a mapped file's index: reading it now would index the file up to it here.
  if (IsMappedLargeFile(session) && !LargeFile_Buffer::IsLineWithinReach(session->largeIndex, line + 1) &&
      G_CaretSlots.putCaretAtLineStart) {
    // The remembered column and scroll position are not used on this path. Without the hook,
    // control falls through to the direct placement below.
    G_CaretSlots.putCaretAtLineStart(session, line);
    return 1;
  }
  const int64_t lineLength = std::max<int64_t>(0, GetSessionLineLength(session, line));
  PlaceCaret(session,
             {line, std::clamp<int64_t>(m.caretColumn, 0, lineLength), std::clamp<int64_t>(m.topLine, 0, lines - 1),
              std::max<int64_t>(0, m.firstColumn)},
             kCaretPlaceOnly);
  return 1;
}

}  // namespace Document_Core
