// The one table between the toolkit's keys and the program's key codes (see ui_keys.h).
// Shifted punctuation maps to the key that carries it on a US keyboard, as key codes name keys,
// not characters.
#include <Qt>

#include "platform/ui/input/ui_keys.h"

namespace Ui {

namespace {

// Translates key numbers and modifier flags between Qt and the program's codes. Letters, digits
// and function keys are converted by offset within contiguous ranges, and the two tables are
// searched in order for the rest. Several toolkit keys can share one code, so the way back picks a
// single representative and a round trip may change the key. The functions keep no state, and 0
// means that a key has no counterpart.
struct KeyPair {
  int toolkit;
  int code;
};

// Named keys and unshifted punctuation; the first entry of a code is its toolkit key.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_Back},   {Qt::Key_Tab, VK_Tab},          {Qt::Key_Backtab, VK_Tab},
    {Qt::Key_Return, VK_Return},    {Qt::Key_Enter, VK_Return},     {Qt::Key_Shift, VK_Shift},
    {Qt::Key_Control, VK_Control},  {Qt::Key_Alt, VK_Menu},         {Qt::Key_Pause, VK_Pause},
    {Qt::Key_CapsLock, VK_Capital}, {Qt::Key_Escape, VK_Escape},    {Qt::Key_Space, VK_Space},
    {Qt::Key_PageUp, VK_Prior},     {Qt::Key_PageDown, VK_Next},    {Qt::Key_End, VK_End},
    {Qt::Key_Home, VK_Home},        {Qt::Key_Left, VK_Left},        {Qt::Key_Up, VK_Up},
    {Qt::Key_Right, VK_Right},      {Qt::Key_Down, VK_Down},        {Qt::Key_Print, VK_Snapshot},
    {Qt::Key_Insert, VK_Insert},    {Qt::Key_Delete, VK_Delete},    {Qt::Key_Menu, VK_Apps},
    {Qt::Key_NumLock, VK_NumLock},  {Qt::Key_ScrollLock, VK_Scroll},
    {Qt::Key_Semicolon, VK_OEM_1},  {Qt::Key_Colon, VK_OEM_1},      {Qt::Key_Equal, VK_OEM_Plus},
    {Qt::Key_Plus, VK_OEM_Plus},    {Qt::Key_Comma, VK_OEM_Comma},  {Qt::Key_Less, VK_OEM_Comma},
    {Qt::Key_Minus, VK_OEM_Minus},  {Qt::Key_Underscore, VK_OEM_Minus},
    {Qt::Key_Period, VK_OEM_Period}, {Qt::Key_Greater, VK_OEM_Period},
    {Qt::Key_Slash, VK_OEM_2},      {Qt::Key_Question, VK_OEM_2},   {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},  {Qt::Key_Bar, VK_OEM_5},        {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_QuoteDbl, VK_OEM_7},
    // Shifted digits name their digit key.
    {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'},        {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'}, {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'},
};

// Keys of the numeric keypad (with the keypad flag).
constexpr KeyPair kKeypad[] = {
    {Qt::Key_Asterisk, VK_Multiply}, {Qt::Key_Plus, VK_Add}, {Qt::Key_Minus, VK_Subtract},
    {Qt::Key_Period, VK_Decimal},    {Qt::Key_Slash, VK_Divide}, {Qt::Key_Enter, VK_Return},
};

}  // namespace

int KeyCodeFromToolkitKey(int key, bool keypad) {
  // A keypad key missing from this block falls through to the general lookups, so Home on the
  // keypad still gives VK_Home.
  if (keypad) {
    // Keypad 5 gives 0x60 + 5 = 0x65, while the 5 of the main row gives 0x35 below.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_Numpad0 + (key - Qt::Key_0);
    for (const KeyPair& k : kKeypad)
      if (k.toolkit == key) return k.code;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return VK_A + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_0 + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  for (const KeyPair& k : kKeys)
    if (k.toolkit == key) return k.code;
  return 0;
}

int ToolkitKeyFromKeyCode(int keyCode) {
  // Ctrl+S arrives as 0x20053; without the mask no range or table entry would match it.
  const int code = keyCode & KeyCodeMask;
  if (code >= VK_A && code <= VK_Z) return Qt::Key_A + (code - VK_A);
  if (code >= VK_0 && code <= VK_9) return Qt::Key_0 + (code - VK_0);
  if (code >= VK_F1 && code <= VK_F24) return Qt::Key_F1 + (code - VK_F1);
  // The keypad origin is lost here: 0x65 becomes Qt::Key_5, which maps back to 0x35 unless the
  // caller passes the keypad flag.
  if (code >= VK_Numpad0 && code <= VK_Numpad9) return Qt::Key_0 + (code - VK_Numpad0);
  // VK_Return is skipped because the keypad table would answer Qt::Key_Enter; the general table
  // lists Qt::Key_Return first.
  for (const KeyPair& k : kKeypad)
    if (k.code == code && code != VK_Return) return k.toolkit;
  // The first match wins, so entry order matters: VK_Tab gives Qt::Key_Tab, not Qt::Key_Backtab,
  // and VK_OEM_1 gives the semicolon, not the colon.
  for (const KeyPair& k : kKeys)
    if (k.code == code) return k.toolkit;
  return 0;
}

// Other toolkit flags, such as the keypad one, are dropped. Ctrl+Shift gives 0x30000, ready to be
// or-ed onto a key code.
int KeyModifiersFromToolkit(int m) {
  int bits = 0;
  if (m & Qt::ShiftModifier) bits |= KeyShift;
  if (m & Qt::ControlModifier) bits |= KeyCtrl;
  if (m & Qt::AltModifier) bits |= KeyAlt;
  return bits;
}

// Uses a different layout from KeyModifiersFromToolkit, so the two results can't be exchanged:
// Ctrl+Shift is 4 + 1 = 5 here.
int EventModifiersFromToolkit(int m) {
  int bits = 0;
  if (m & Qt::ShiftModifier) bits |= 1;
  if (m & Qt::AltModifier) bits |= 2;
  if (m & Qt::ControlModifier) bits |= 4;
  return bits;
}

// Reverses KeyModifiersFromToolkit and ignores the key part, so 0x20053 gives just
// Qt::ControlModifier.
int ToolkitModifiersFromKeyCode(int fullKeyCode) {
  int m = Qt::NoModifier;
  if (fullKeyCode & KeyShift) m |= Qt::ShiftModifier;
  if (fullKeyCode & KeyCtrl) m |= Qt::ControlModifier;
  if (fullKeyCode & KeyAlt) m |= Qt::AltModifier;
  return m;
}

}  // namespace Ui
