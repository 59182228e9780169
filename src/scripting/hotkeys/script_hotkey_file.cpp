// The script hotkeys file and bindings; see script_hotkey_file.h.
#include "scripting/hotkeys/script_hotkey_file.h"

#include <sys/stat.h>

#include <vector>

#include "core/text/hotkey_text.h"
#include "core/text/text_utf.h"
#include "platform/os/files/file_replace.h"
#include "scripting/runs/script_files.h"
#include "scripting/script_hotkeys.h"
#include "search/inspect/json_document.h"

namespace {

std::u16string FileNameOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool IsBlankText(const std::u16string& text) {
  for (const char16_t c : text)
    if (c != u' ' && c != u'\t') return false;
  return true;
}

int64_t FullCode(int64_t key, int64_t ctrl, int64_t shift, int64_t alt) {
  return key + (ctrl ? 0x20000 : 0) + (shift ? 0x10000 : 0) + (alt ? 0x40000 : 0);
}

// The binding for the path: by file name or by full path; null when none.
const ScriptHotkey* Find(const std::u16string& scriptPath) {
  const std::u16string name = FileNameOf(scriptPath);
  for (const ScriptHotkey& h : G_ScriptHotkeys)
    if (h.scriptFileName == name || h.scriptPath == scriptPath) return &h;
  return nullptr;
}

// Fills the key fields of a binding from a hotkey text; false when it does not parse.
bool SetKey(const std::u16string& text, ScriptHotkey* h) {
  int64_t key = 0, ctrl = 0, shift = 0, alt = 0;
  if (!ParseHotkeyText(text, &key, &ctrl, &shift, &alt)) return false;
  h->virtualKey = key;
  h->ctrl = ctrl;
  h->shift = shift;
  h->alt = alt;
  h->keyCode = FullCode(key, ctrl, shift, alt);
  h->hotkeyText = text;
  return true;
}

}  // namespace

std::string ScriptHotkeysFilePath() { return GetScriptsFolder() + "shortcuts.json"; }

void LoadScriptHotkeys() {
  G_ScriptHotkeys.clear();
  const std::string path = ScriptHotkeysFilePath();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      st.st_size > kScriptHotkeysFileMaxBytes)
    return;
  std::string bytes;
  if (ReadScriptFile(path, &bytes) != ScriptFileRead::kRead || bytes.size() > size_t(kScriptHotkeysFileMaxBytes))
    return;
  JsonValue root;
  if (!ParseJsonDocument(Utf8ToUtf16(bytes), root) || root.kind != JsonValue::Kind::Array) return;
  const std::u16string folder = Utf8ToUtf16(GetScriptsFolder());
  for (const JsonValue& item : root.items) {
    if (item.kind != JsonValue::Kind::Object) continue;
    const JsonValue* script = item.Member(u"script");
    const JsonValue* hotkey = item.Member(u"hotkey");
    if (!script || !hotkey || script->kind != JsonValue::Kind::String || hotkey->kind != JsonValue::Kind::String)
      continue;
    ScriptHotkey h;
    h.scriptFileName = script->text;
    h.scriptPath = folder + script->text;
    if (!SetKey(hotkey->text, &h)) continue;
    G_ScriptHotkeys.push_back(std::move(h));
  }
}

int SaveScriptHotkeys() {
  JsonValue root;
  root.kind = JsonValue::Kind::Array;
  for (const ScriptHotkey& h : G_ScriptHotkeys) {
    JsonValue item;
    item.kind = JsonValue::Kind::Object;
    JsonValue script, hotkey;
    script.kind = hotkey.kind = JsonValue::Kind::String;
    script.text = h.scriptFileName;
    hotkey.text = h.hotkeyText;
    item.members.emplace_back(u"script", std::move(script));
    item.members.emplace_back(u"hotkey", std::move(hotkey));
    root.items.push_back(std::move(item));
  }
  const std::string text = Utf16ToUtf8(JsonIndentedText(root)) + "\n";
  return Platform_Files::ReplaceFileContents(ScriptHotkeysFilePath(), text, 0600).ok ? 1 : 0;
}

std::u16string FindScriptHotkey(const std::u16string& scriptPath) {
  const ScriptHotkey* h = Find(scriptPath);
  return h ? h->hotkeyText : std::u16string();
}

int64_t FindScriptHotkeyCode(const std::u16string& scriptPath) {
  const ScriptHotkey* h = Find(scriptPath);
  return h ? h->keyCode : 0;
}

int AssignScriptHotkey(const std::u16string& scriptPath, const std::u16string& hotkeyText, std::u16string* error) {
  auto refuse = [&](const std::u16string& why) {
    if (error) *error = why;
    return 0;
  };
  const std::u16string name = FileNameOf(scriptPath);
  if (name.empty()) return refuse(u"Invalid script path.");
  const std::vector<ScriptHotkey> before = G_ScriptHotkeys;
  if (IsBlankText(hotkeyText)) {
    for (auto it = G_ScriptHotkeys.begin(); it != G_ScriptHotkeys.end(); ++it)
      if (it->scriptFileName == name) {
        G_ScriptHotkeys.erase(it);
        break;
      }
  } else {
    ScriptHotkey key;
    if (!SetKey(hotkeyText, &key)) return refuse(u"Invalid hotkey format: '" + hotkeyText + u"'.");
    std::u16string owner;
    if (G_ScriptCommandSlots.hotkeyOwnerText && G_ScriptCommandSlots.hotkeyOwnerText(key.keyCode, scriptPath, &owner))
      return refuse(u"Hotkey conflict: '" + hotkeyText + u"' is already assigned to " + owner);
    ScriptHotkey* existing = nullptr;
    for (ScriptHotkey& h : G_ScriptHotkeys)
      if (h.scriptFileName == name) {
        existing = &h;
        break;
      }
    if (existing) {
      key.scriptFileName = existing->scriptFileName;
      key.scriptPath = existing->scriptPath;
      *existing = std::move(key);
    } else {
      key.scriptFileName = name;
      key.scriptPath = scriptPath;
      G_ScriptHotkeys.push_back(std::move(key));
    }
  }
  if (!SaveScriptHotkeys()) {
    G_ScriptHotkeys = before;
    return refuse(u"Could not save the script hotkeys to " + Utf8ToUtf16(ScriptHotkeysFilePath()) + u".");
  }
  return 1;
}
