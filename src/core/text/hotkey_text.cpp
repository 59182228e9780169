// Hotkey texts and key names; see hotkey_text.h.
#include "core/text/hotkey_text.h"

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"

namespace {

// Several spellings may share a code for reading, as PGUP and PAGEUP do, while the display table
// holds one name per code.
struct KeyName {
  const char16_t* name;
  int64_t code;
};

// Names understood in hotkey texts, tried in this order.
const KeyName kKeyNames[] = {
    {u"LEFT", 37},   {u"RIGHT", 39},    {u"UP", 38},     {u"DOWN", 40},     {u"HOME", 36},   {u"END", 35},
    {u"PGUP", 33},   {u"PAGEUP", 33},   {u"PGDN", 34},   {u"PAGEDOWN", 34}, {u"INS", 45},    {u"INSERT", 45},
    {u"DEL", 46},    {u"DELETE", 46},   {u"BACK", 8},    {u"BACKSPACE", 8}, {u"ENTER", 13},  {u"RETURN", 13},
    {u"TAB", 9},     {u"ESC", 27},      {u"ESCAPE", 27}, {u"SPACE", 32},
};

// Names shown for key codes.
const KeyName kDisplayNames[] = {
    {u"Left", 37}, {u"Right", 39}, {u"Up", 38},     {u"Down", 40},  {u"Home", 36}, {u"End", 35},
    {u"PgUp", 33}, {u"PgDn", 34},  {u"Backspace", 8}, {u"Enter", 13}, {u"Tab", 9},   {u"Esc", 27},
    {u"Space", 32}, {u"Ins", 45},  {u"Del", 46},
};

constexpr char16_t kDefaultMacroHotkey[] = u"Ctrl+Shift+M";

std::u16string HotkeyDisplayText(int64_t key, int64_t ctrl, int64_t shift, int64_t alt) {
  std::u16string text;
  if (ctrl) text += u"Ctrl+";
  if (shift) text += u"Shift+";
  if (alt) text += u"Alt+";
  const std::u16string name = KeyCodeName(key);
  text += name.empty() ? u"?" : name;
  return text;
}

}  // namespace

int64_t KeyNameToVirtualKey(std::u16string_view name) {
  // The names in kKeyNames are upper case, so the text is folded before the exact comparison.
  const std::u16string key = AsciiUpperCopy(TrimBlanks(name));
  if (key.empty()) return 0;
  for (const KeyName& k : kKeyNames)
    if (key == k.name) return k.code;
  // F1 to F12 are the codes 112 to 123, so "f5" gives 116.
  for (int64_t n = 1; n <= 12; ++n)
    if (key == u"F" + FormatIntU16(n)) return 111 + n;
  if (key.size() == 1) return key[0];
  return 0;
}

int ParseHotkeyText(std::u16string_view text, int64_t* key, int64_t* ctrl, int64_t* shift, int64_t* alt) {
  std::u16string t;
  // Blanks inside the text go too, so "Page Down" is read as PAGEDOWN.
  for (char16_t c : AsciiUpperCopy(TrimBlanks(text)))
    if (c != u' ' && c != u'\t') t.push_back(c);
  if (t.empty()) return 0;
  int64_t k = 0, c = 0, s = 0, a = 0;
  bool haveKey = false;
  size_t start = 0;
  for (;;) {
    const size_t plus = t.find(u'+', start);
    const std::u16string_view part = std::u16string_view(t).substr(start, plus == std::u16string::npos ? std::u16string::npos : plus - start);
    // An empty part comes from a leading, trailing or doubled plus, so "Ctrl+" and "Ctrl++K" are
    // both refused.
    if (part.empty()) return 0;
    if (part == u"CTRL" || part == u"CONTROL") {
      c = 1;
    } else if (part == u"SHIFT") {
      s = 1;
    } else if (part == u"ALT") {
      a = 1;
    } else {
      // The flag, not k, marks a key as seen, because an unknown name leaves k at 0 and must still
      // count as the one key.
      if (haveKey) return 0;
      haveKey = true;
      k = KeyNameToVirtualKey(part);
    }
    if (plus == std::u16string::npos) break;
    start = plus + 1;
  }
  // Modifiers alone and an unknown key name both end here.
  if (k == 0) return 0;
  if (key) *key = k;
  if (ctrl) *ctrl = c;
  if (shift) *shift = s;
  if (alt) *alt = a;
  return 1;
}

std::u16string KeyCodeName(int64_t keyCode) {
  // The names come before the printable range because the codes overlap: 37 must give "Left", not
  // "%".
  for (const KeyName& k : kDisplayNames)
    if (keyCode == k.code) return k.name;
  // This test must precede the lower-case fold below, or 116 would come out as "T" instead of
  // "F5".
  if (keyCode >= 112 && keyCode <= 123) return u"F" + FormatIntU16(keyCode - 111);
  int64_t c = keyCode;
  if (c >= u'a' && c <= u'z') c -= 32;
  if (c >= 32 && c <= 126) return std::u16string(1, char16_t(c));
  return u"#" + FormatIntU16(keyCode);
}

std::u16string MacroHotkeyText() {
  // The parse works on local copies, so asking for the text changes none of the stored values.
  int64_t key = G_MacroHotkeyKey, ctrl = G_MacroHotkeyCtrl, shift = G_MacroHotkeyShift, alt = G_MacroHotkeyAlt;
  if (key == 0 && !ParseHotkeyText(G_MacroHotkeyText, &key, &ctrl, &shift, &alt) &&
      !ParseHotkeyText(kDefaultMacroHotkey, &key, &ctrl, &shift, &alt))
    return kDefaultMacroHotkey;
  return HotkeyDisplayText(key, ctrl, shift, alt);
}

void InitMacroHotkey() {
  if (!ParseHotkeyText(G_MacroHotkeyText, &G_MacroHotkeyKey, &G_MacroHotkeyCtrl, &G_MacroHotkeyShift,
                       &G_MacroHotkeyAlt)) {
    G_MacroHotkeyText = kDefaultMacroHotkey;
    ParseHotkeyText(G_MacroHotkeyText, &G_MacroHotkeyKey, &G_MacroHotkeyCtrl, &G_MacroHotkeyShift, &G_MacroHotkeyAlt);
  }
  // A key is set by now, so this only formats: "shift+ctrl + m" becomes "Ctrl+Shift+M".
  G_MacroHotkeyText = MacroHotkeyText();
}

int64_t MacroHotkeyCode() {
  if (G_MacroHotkeyKey == 0) return 0;
  // A key code fits in 16 bits, so the sum never carries into the modifier bits: Ctrl+Shift+M is
  // 0x4D + 0x20000 + 0x10000 = 0x3004D.
  return G_MacroHotkeyKey + (G_MacroHotkeyCtrl ? 0x20000 : 0) + (G_MacroHotkeyShift ? 0x10000 : 0) +
         (G_MacroHotkeyAlt ? 0x40000 : 0);
}
