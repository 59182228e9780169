// Hotkey texts, key names and the macro hotkey's display text.
#include "core/text/hotkey_text.h"

#include <gtest/gtest.h>

namespace {

// Checks the hotkey parser, the conversions between key names and key codes, and the macro
// hotkey's text and code. A hotkey text is a list of names joined by plus signs, in either letter
// case, and parsing it gives one key code and a 0 or 1 flag per modifier. The macro tests work
// through the G_MacroHotkey globals, so their fixture resets these before and after each of its
// tests.
TEST(HotkeyText, ParsesTheGrammarAndRejectsBrokenTexts) {
  const struct {
    const char16_t* text;
    int ok;
    int64_t key, ctrl, shift, alt;
  } cases[] = {
      {u"ctrl + shift + k", 1, 75, 1, 1, 0},
      {u"Control+Alt+PageDown", 1, 34, 1, 0, 1},
      {u"Shift+Shift+F5", 1, 116, 0, 1, 0},
      {u"F7", 1, 118, 0, 0, 0},
      {u"Alt+Esc", 1, 27, 0, 0, 1},
      {u"Ctrl+7", 1, 55, 1, 0, 0},
      {u"Ctrl+F12", 1, 123, 1, 0, 0},
      {u"Ctrl+", 0, 0, 0, 0, 0},
      {u"+K", 0, 0, 0, 0, 0},
      {u"Ctrl++K", 0, 0, 0, 0, 0},
      {u"Ctrl+A+B", 0, 0, 0, 0, 0},
      {u"Ctrl+Shift", 0, 0, 0, 0, 0},
      {u"Ctrl+F13", 0, 0, 0, 0, 0},
      {u"Ctrl+F0", 0, 0, 0, 0, 0},
      {u"   ", 0, 0, 0, 0, 0},
      {u"Ctrl+Hyper", 0, 0, 0, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.text, k.text + std::char_traits<char16_t>::length(k.text)));
    // No expected result is -1, so a key still at -1 after a failure shows that the parser left it
    // alone.
    int64_t key = -1, ctrl = -1, shift = -1, alt = -1;
    EXPECT_EQ(ParseHotkeyText(k.text, &key, &ctrl, &shift, &alt), k.ok);
    if (k.ok) {
      EXPECT_EQ(key, k.key);
      EXPECT_EQ(ctrl, k.ctrl);
      EXPECT_EQ(shift, k.shift);
      EXPECT_EQ(alt, k.alt);
    } else {
      EXPECT_EQ(key, -1) << "a failed parse wrote its results";
    }
  }
  // Null result pointers are accepted, so a caller can ask only whether a text is valid.
  EXPECT_EQ(ParseHotkeyText(u"Ctrl+K", nullptr, nullptr, nullptr, nullptr), 1);
}

TEST(HotkeyText, KeyNamesBothWays) {
  EXPECT_EQ(KeyNameToVirtualKey(u"pgup"), 33);
  EXPECT_EQ(KeyNameToVirtualKey(u" Backspace "), 8);
  EXPECT_EQ(KeyNameToVirtualKey(u"return"), 13);
  EXPECT_EQ(KeyNameToVirtualKey(u"z"), 90);
  EXPECT_EQ(KeyNameToVirtualKey(u""), 0);
  // A name has to match as a whole: "Enterprise" starts with "Enter" but gives 0, the answer for
  // no key.
  EXPECT_EQ(KeyNameToVirtualKey(u"Enterprise"), 0);
  EXPECT_EQ(KeyCodeName(65), u"A");
  EXPECT_EQ(KeyCodeName(97), u"A");
  EXPECT_EQ(KeyCodeName(48), u"0");
  // A code without a name is written as # and its decimal number.
  EXPECT_EQ(KeyCodeName(0), u"#0");
  EXPECT_EQ(KeyCodeName(186), u"#186");
  EXPECT_EQ(KeyCodeName(34), u"PgDn");
  EXPECT_EQ(KeyCodeName(123), u"F12");
  EXPECT_EQ(KeyCodeName(46), u"Del");
}

class MacroHotkey : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    G_MacroHotkeyText = u"Ctrl+Shift+M";
    G_MacroHotkeyKey = G_MacroHotkeyCtrl = G_MacroHotkeyShift = G_MacroHotkeyAlt = 0;
  }
};

TEST_F(MacroHotkey, TextParsesStoredTextAndFallsBackToTheDefault) {
  EXPECT_EQ(MacroHotkeyText(), u"Ctrl+Shift+M");
  G_MacroHotkeyText = u"alt+shift+f9";
  // The modifiers come out in a fixed order, Shift before Alt, whatever order the stored text had.
  EXPECT_EQ(MacroHotkeyText(), u"Shift+Alt+F9");
  G_MacroHotkeyText = u"Ctrl+Nothing";
  EXPECT_EQ(MacroHotkeyText(), u"Ctrl+Shift+M");
  // A key code other than 0 wins over the stored text, which is still the unreadable
  // "Ctrl+Nothing" here.
  G_MacroHotkeyKey = 186;
  G_MacroHotkeyCtrl = 1;
  EXPECT_EQ(MacroHotkeyText(), u"Ctrl+#186");
}

TEST_F(MacroHotkey, StartupNormalisesTheTextAndGivesTheCode) {
  G_MacroHotkeyText = u" ctrl + alt + p ";
  InitMacroHotkey();
  EXPECT_EQ(G_MacroHotkeyText, u"Ctrl+Alt+P");
  // The code is the key plus one bit per modifier: 0x20000 for Ctrl, 0x40000 for Alt, and 0x10000
  // for Shift, which makes Ctrl+Shift 0x30000 below.
  EXPECT_EQ(MacroHotkeyCode(), 0x20000 + 0x40000 + 'P');
  G_MacroHotkeyText = u"broken+";
  // Only the key is cleared, so the default must also replace modifier flags left from the first
  // start: Alt is absent from the code expected below.
  G_MacroHotkeyKey = 0;
  InitMacroHotkey();
  EXPECT_EQ(G_MacroHotkeyText, u"Ctrl+Shift+M");
  EXPECT_EQ(MacroHotkeyCode(), 0x30000 + 'M');
}

}  // namespace
