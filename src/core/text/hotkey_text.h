// Keyboard shortcuts written as text ("Ctrl+Shift+M"): the grammar of hotkey texts, the names
// of keys, and the macro playback hotkey.
//
// Key codes are Windows virtual-key numbers (letters and digits their upper-case character
// code); a full code adds Shift 0x10000, Ctrl 0x20000 and Alt 0x40000. Macro files, the script
// hotkeys file, the command table and the hotkey prompts all go through these functions, so one
// text means one key everywhere. Pure functions; the macro hotkey state belongs to the GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The code of a key name ("PgDn", "F5", "k"; case ignored), 0 for none.
int64_t KeyNameToVirtualKey(std::u16string_view name);

// Parses "ctrl + shift + k" and the like: modifiers CTRL/CONTROL, SHIFT, ALT in any order and
// repeated, exactly one key. 1 on success, when the places given (each may be null) are written;
// 0 for an invalid text, which leaves them untouched.
int ParseHotkeyText(std::u16string_view text, int64_t* key, int64_t* ctrl, int64_t* shift, int64_t* alt);

// The display name of a key code ("PgDn", "F5", "A"); "#186" for a code without a name.
std::u16string KeyCodeName(int64_t keyCode);

// The macro playback hotkey (command "Play Last Macro"); not kept in the settings file.
inline std::u16string G_MacroHotkeyText = u"Ctrl+Shift+M";
inline int64_t G_MacroHotkeyKey = 0;  // 0 until a text was parsed into it
inline int64_t G_MacroHotkeyCtrl = 0;
inline int64_t G_MacroHotkeyShift = 0;
inline int64_t G_MacroHotkeyAlt = 0;

// The macro hotkey as display text: "Ctrl+", "Shift+", "Alt+" and the key's name. Parses
// G_MacroHotkeyText first while no key is set, falling back to "Ctrl+Shift+M".
std::u16string MacroHotkeyText();
// Start-up: G_MacroHotkeyText into the macro hotkey values ("Ctrl+Shift+M" when it does not
// parse), and the text rewritten in its normal form.
void InitMacroHotkey();
// The macro hotkey as a full key code (0 when there is no key).
int64_t MacroHotkeyCode();
