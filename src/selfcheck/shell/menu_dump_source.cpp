// The runtime lists a menu as one flat, depth-first list of entries, each with its depth; the walk
// asks by (menu, position). Handle 0 is the menu itself, handle k + 1 the submenu that entry k
// opens (an entry whose next entry lies one level deeper).
#include "selfcheck/shell/menu_dump_source.h"

#include <vector>

#include "core/text/text_utf.h"
#include "platform/ui/windows/ui_menus.h"
#include "selfcheck/frame/post_window_modes.h"
#include "shell/commands/command_table.h"

void AppendRuntimeMenuToDump(int menu, std::string& text) {
  const std::vector<Ui::MenuEntry> entries = Ui::MenuEntries(menu);
  // children[h]: the entry indexes directly inside handle h.
  std::vector<std::vector<int>> children(entries.size() + 1);
  std::vector<int> openAt;  // the open submenu handles by depth: openAt[d] holds depth-d entries
  openAt.push_back(0);
  for (size_t k = 0; k < entries.size(); ++k) {
    const int depth = entries[k].depth;
    if (depth < 0 || depth >= int(openAt.size())) continue;  // a malformed list gives no line
    openAt.resize(size_t(depth) + 1);
    children[size_t(openAt[size_t(depth)])].push_back(int(k));
    openAt.push_back(int(k) + 1);  // entries one level deeper belong to this one
  }
  const auto opensSubmenu = [&](int k) { return !children[size_t(k) + 1].empty(); };

  MenuDumpSource source;
  source.ItemCount = [&](int64_t h) { return h >= 0 && h < int64_t(children.size()) ? int(children[size_t(h)].size()) : -1; };
  source.SubmenuAt = [&](int64_t h, int p) {
    const int k = children[size_t(h)][size_t(p)];
    return opensSubmenu(k) ? int64_t(k) + 1 : int64_t(0);
  };
  source.ItemIdAt = [&](int64_t h, int p) {
    const Ui::MenuEntry& e = entries[size_t(children[size_t(h)][size_t(p)])];
    return e.separator ? int64_t(0) : int64_t(e.id);
  };
  source.ItemTextAt = [&](int64_t h, int p) { return entries[size_t(children[size_t(h)][size_t(p)])].text; };
  AppendMenuItemsToDump(source, 0, text);
}

namespace {

std::string TrimBlanks(const std::u16string& text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  return Utf16ToUtf8(text.substr(b, e - b));
}

}  // namespace

std::string RunDumpMenuCommands() {
  std::string text = "mode=dump-menu-commands\r\n";
  if (const int bar = Ui::WindowMenuBar(1)) AppendRuntimeMenuToDump(bar, text);
  RegisterCommands();
  for (int id = 1; id < kCommandTableSize; ++id) {
    const CommandEntry& e = CommandTable[size_t(id)];
    if (e.registered) text += "palette_command id=" + std::to_string(id) + " label=" + TrimBlanks(e.label) + "\r\n";
  }
  text += "status=PASS\r\n";
  return text;
}
