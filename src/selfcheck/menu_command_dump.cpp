// The menu command dump; see menu_command_dump.h.
#include "selfcheck/menu_command_dump.h"

#include "core/text/text_utf.h"
#include "platform/ui/ui_menus.h"
#include "selfcheck/menu_dump_source.h"
#include "shell/command_table.h"

namespace {

// Builds the dump as one string: the menu bar's part comes through AppendRuntimeMenuToDump, the
// commands straight from CommandTable once RegisterCommands has run.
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
  // Ids start at 1, so slot 0 is never printed; slots not marked registered leave gaps in the ids.
  for (int id = 1; id < kCommandTableSize; ++id) {
    const CommandEntry& e = CommandTable[size_t(id)];
    if (e.registered) text += "palette_command id=" + std::to_string(id) + " label=" + TrimBlanks(e.label) + "\r\n";
  }
  text += "status=PASS\r\n";
  return text;
}
