// The program's key codes: Windows virtual-key numbers, which macro files, hotkey texts, the
// command table and the self-checks store. A full key code adds the modifier bits below.
// One table maps them to and from the GUI toolkit's keys (ui_keys.cpp). Any thread.
#pragma once

#include <string>

namespace Ui {

constexpr int KeyShift = 0x10000, KeyCtrl = 0x20000, KeyAlt = 0x40000;
constexpr int KeyCodeMask = 0xFFFF;

// Letters and digits are their upper-case ASCII codes ('A', '7').
constexpr int
  VK_Back = 0x08, VK_Tab = 0x09, VK_Return = 0x0D, VK_Shift = 0x10, VK_Control = 0x11,
  VK_Menu = 0x12, VK_Pause = 0x13, VK_Capital = 0x14, VK_Escape = 0x1B, VK_Space = 0x20,
  VK_Prior = 0x21, VK_Next = 0x22, VK_End = 0x23, VK_Home = 0x24, VK_Left = 0x25, VK_Up = 0x26,
  VK_Right = 0x27, VK_Down = 0x28, VK_Snapshot = 0x2C, VK_Insert = 0x2D, VK_Delete = 0x2E,
  VK_0 = 0x30, VK_9 = 0x39, VK_A = 0x41, VK_Z = 0x5A, VK_Apps = 0x5D,
  VK_Numpad0 = 0x60, VK_Numpad9 = 0x69, VK_Multiply = 0x6A, VK_Add = 0x6B, VK_Subtract = 0x6D,
  VK_Decimal = 0x6E, VK_Divide = 0x6F, VK_F1 = 0x70, VK_F24 = 0x87, VK_NumLock = 0x90,
  VK_Scroll = 0x91, VK_OEM_1 = 0xBA, VK_OEM_Plus = 0xBB, VK_OEM_Comma = 0xBC, VK_OEM_Minus = 0xBD,
  VK_OEM_Period = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC,
  VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE;

// Toolkit key (Qt::Key value) and keypad flag to a key code without modifiers; 0 when the key has
// no code. keypad selects the numeric-keypad codes for digits and operators.
int KeyCodeFromToolkitKey(int toolkitKey, bool keypad);
// The toolkit key of a key code (modifier bits ignored); 0 when there is none.
int ToolkitKeyFromKeyCode(int keyCode);
// Toolkit modifier flags (Qt::KeyboardModifiers value) to KeyShift | KeyCtrl | KeyAlt, and to
// the ModShift | ModAlt | ModCtrl bits of events.
int KeyModifiersFromToolkit(int toolkitModifiers);
int EventModifiersFromToolkit(int toolkitModifiers);
// The toolkit modifier flags of a full key code.
int ToolkitModifiersFromKeyCode(int fullKeyCode);

}  // namespace Ui
