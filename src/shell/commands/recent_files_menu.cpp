// The Recent Files submenu; see recent_files_menu.h.
#include "shell/commands/recent_files_menu.h"

#include <set>

#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/recent_files.h"
#include "core/files/path_identity.h"
#include "core/text/text_utf.h"
#include "platform/ui/windows/ui_menus.h"
#include "shell/window/control_numbers.h"

namespace {

// The item with id 195 + i belongs to slot i of G_RecentMenuPaths, so 197 opens the path in slot
// 2.
constexpr int kFirstRecentId = int(Cmd_FirstRecentFile);
constexpr int kRecentEntries = int(Document_Core::kRecentMenuEntries);

std::string TrimmedLine(std::string_view line) {
  std::string s;
  for (char c : line)
    if (c != '\r' && c != '\n') s.push_back(c);
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  // A line of nothing but blanks ends with b equal to e and gives an empty string, which
  // CollectRecentFiles skips.
  return s.substr(b, e - b);
}

// The submenu of the File menu that holds the Recent items, 0 when there is none.
int FindRecentSubmenu() {
  const int bar = Ui::WindowMenuBar(kMainWindow);
  if (!bar) return 0;
  const std::vector<int> menus = Ui::SubMenus(bar);
  if (menus.empty()) return 0;
  for (int sub : Ui::SubMenus(menus.front())) {
    // Recognises the submenu by an item id instead of its title, so it must hold at least one such
    // item to be found. Depth 0 keeps an enclosing menu from matching through its nested items.
    for (const Ui::MenuEntry& e : Ui::MenuEntries(sub))
      if (e.depth == 0 && e.id >= kFirstRecentId && e.id < kFirstRecentId + kRecentEntries) return sub;
  }
  return 0;
}

std::u16string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path that ends in a slash has no name after it and is shown whole.
  return Utf8ToUtf16(name.empty() ? path : name);
}

}  // namespace

void CollectRecentFiles(std::vector<std::string>& list, int maxCount, int onlyExisting) {
  list.clear();
  if (maxCount < 1) maxCount = 1;
  const std::string& text = Document_Core::GetRecentFilesText();
  std::set<std::string> seen;
  size_t start = 0;
  // Only accepted paths count towards the maximum; skipped lines do not use up a place.
  while (start < text.size() && int(list.size()) < maxCount) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string path = TrimmedLine(std::string_view(text).substr(start, end - start));
    // Steps over one character, so "\r\n" yields an extra empty line, which is dropped below.
    start = end + 1;
    if (path.empty()) continue;
    // The normalised form serves only to spot repeats; the list receives the path as written. The
    // first, newest mention wins.
    if (!seen.insert(Document_Core::NormalizedAbsolutePath(path)).second) continue;
    // Comes last, so the disk is asked once per distinct path.
    if (onlyExisting && Document_Core::FileSizeOrMissing(path) < 0) continue;
    list.push_back(path);
  }
}

void RebuildRecentFilesMenu() {
  const int sub = FindRecentSubmenu();
  if (!sub) return;
  Ui::ClearMenu(sub);
  // All slots are emptied first, so with three files slots 3 to 9 hold no paths from the previous
  // menu.
  for (std::string& slot : G_RecentMenuPaths) slot.clear();
  std::vector<std::string> files;
  CollectRecentFiles(files, kRecentEntries, 1);
  if (files.empty()) {
    // The placeholder uses the first recent id, which also lets FindRecentSubmenu find this
    // submenu at the next rebuild.
    Ui::AddMenuItem(sub, kFirstRecentId, u"No recent files");
    Ui::EnableMenuItem(kMainWindow, kFirstRecentId, false);
    return;
  }
  for (size_t i = 0; i < files.size() && i < G_RecentMenuPaths.size(); ++i) {
    G_RecentMenuPaths[i] = files[i];
    Ui::AddMenuItem(sub, kFirstRecentId + int(i), FileNameOf(files[i]));
  }
}

void RegisterRecentFilesMenuHooks() {
  Document_Core::G_DocumentHooks.rebuildRecentFilesMenu = RebuildRecentFilesMenu;
  // A position outside the slots gives an empty string, as does an unused slot.
  Document_Core::G_DocumentHooks.recentMenuPath = [](int64_t position) {
    return position >= 0 && position < int64_t(G_RecentMenuPaths.size()) ? G_RecentMenuPaths[size_t(position)]
                                                                          : std::string();
  };
}
