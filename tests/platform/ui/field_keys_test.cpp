// Keys reach the field that has the focus: pressed through the key path a keyboard takes (the
// application's key filter, then the widget), with a window shortcut on every key of the table,
// each kind of field edits with its own keys and leaves the others to the window's shortcuts; a
// field's filter sees a key first (an in-place editor's Esc) and once; Esc that nothing takes
// closes a dialog as its close box does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using Ui::KeyCtrl;
using Ui::KeyShift;

// A key as the keyboard sends it: its code with modifiers and the text it types.
struct Key {
  const char* name;
  int code;
  std::u16string text;
};

const Key kTyped{"x", 'X', u"x"};
const Key kSpace{"Space", Ui::VK_Space, u" "};
const Key kBack{"Backspace", Ui::VK_Back, u"\b"};
const Key kDelete{"Delete", Ui::VK_Delete, u"\x7f"};
const Key kHome{"Home", Ui::VK_Home, u""};
const Key kEnd{"End", Ui::VK_End, u""};
const Key kLeft{"Left", Ui::VK_Left, u""};
const Key kUp{"Up", Ui::VK_Up, u""};
const Key kCtrlHome{"Ctrl+Home", KeyCtrl | Ui::VK_Home, u""};
const Key kSelectAll{"Ctrl+A", KeyCtrl | 'A', u"\x01"};
const Key kCopy{"Ctrl+C", KeyCtrl | 'C', u"\x03"};
const Key kPaste{"Ctrl+V", KeyCtrl | 'V', u"\x16"};
const Key kCut{"Ctrl+X", KeyCtrl | 'X', u"\x18"};
const Key kUndo{"Ctrl+Z", KeyCtrl | 'Z', u"\x1a"};
const Key kEnter{"Enter", Ui::VK_Return, u"\r"};
const Key kEscape{"Esc", Ui::VK_Escape, u"\x1b"};
const Key kSave{"Ctrl+S", KeyCtrl | 'S', u"\x13"};
const Key kF5{"F5", Ui::VK_F1 + 4, u""};
const Key kAltF{"Alt+F", Ui::KeyAlt | 'F', u"f"};

const std::vector<Key>& AllKeys() {
  static const std::vector<Key> keys = {kTyped, kSpace, kBack,  kDelete, kHome,  kEnd,   kLeft, kUp, kCtrlHome, kSelectAll,
                                        kCopy,  kPaste, kCut,   kUndo,   kEnter, kEscape, kSave, kF5, kAltF};
  return keys;
}

constexpr int kField = 3;
constexpr int kFirstShortcut = 500;  // shortcut of key i: kFirstShortcut + i

class FieldKeys : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Ui::ClearClipboard();
    for (size_t i = 0; i < AllKeys().size(); ++i) Ui::AddKeyboardShortcut(1, AllKeys()[i].code, kFirstShortcut + int(i));
  }
  void TearDown() override {
    Ui::RemoveAllKeyboardShortcuts(1);
    Ui::ClearClipboard();
    UiTest::TearDown();
  }
  // Presses the key on the focused gadget; answers the shortcut that ran (0: none).
  int Press(const Key& key) {
    TakeAll();
    Ui::SimulateKey(1, -1, key.code, key.text);
    int shortcut = 0;
    for (const Ui::UiEvent& e : OfKind(TakeAll(), Ui::Ev_Menu)) shortcut = e.menu;
    return shortcut;
  }
  static int ShortcutOf(const Key& key) {
    for (size_t i = 0; i < AllKeys().size(); ++i)
      if (AllKeys()[i].code == key.code) return kFirstShortcut + int(i);
    return 0;
  }
};

// What one key does in one kind of field: the text afterwards, or the window's shortcut.
struct Case {
  Key key;
  std::u16string textAfter;  // the field holds "abc" with the caret at its end before the key
  bool toWindow;             // the window's shortcut runs (and the field is unchanged)
};

struct FieldKind {
  const char* name;
  int (*make)();
  std::vector<Case> cases;
};

int MakeString() { return Ui::StringGadget(kField, {1, -1, 10, 10, 200, 24}, u"abc"); }
int MakeReadOnlyString() { return Ui::StringGadget(kField, {1, -1, 10, 10, 200, 24}, u"abc", Ui::String_ReadOnly); }
int MakeInPlaceString() {
  return Ui::StringGadget(kField, {1, -1, 10, 10, 200, 24}, u"abc", Ui::String_NoFrame | Ui::String_JoinPastedLines);
}
int MakeTextBox() {
  const int g = Ui::EditorGadget(kField, {1, -1, 10, 10, 300, 120});
  Ui::SetGadgetText(g, u"abc");
  return g;
}
int MakeEditableCombo() {
  const int g = Ui::ComboBoxGadget(kField, {1, -1, 10, 10, 200, 24}, Ui::Combo_Editable);
  Ui::SetGadgetText(g, u"abc");
  return g;
}
int MakeList() {
  const int g = Ui::ListViewGadget(kField, {1, -1, 10, 10, 200, 120});
  for (const char16_t* item : {u"apple", u"banana", u"cherry"}) Ui::AddGadgetItem(g, -1, item);
  Ui::SetGadgetState(g, 0);
  return g;
}

// Keys every text field edits with; the text is "abc", the caret at its end, nothing selected.
std::vector<Case> TextFieldCases(bool readOnly, bool textBox) {
  const std::u16string same = u"abc";
  std::vector<Case> c = {
      {kTyped, readOnly ? same : u"abcx", readOnly},
      {kSpace, readOnly ? same : u"abc ", readOnly},
      {kBack, readOnly ? same : u"ab", readOnly},
      {kDelete, same, readOnly},  // at the end Delete removes nothing, but the field takes it
      {kHome, same, false},
      {kEnd, same, false},
      {kLeft, same, false},
      {kUp, same, !textBox},
      {kCtrlHome, same, !textBox},  // a text box's start; a one-line field has no use for it
      {kSelectAll, same, false},
      {kCopy, same, false},
      {kPaste, readOnly ? same : u"abcpasted", readOnly},
      {kCut, same, readOnly},  // nothing selected: nothing cut
      {kUndo, same, readOnly},
      {kEnter, textBox ? u"abc\n" : same, !textBox},
      {kEscape, same, true},
      {kSave, same, true},
      {kF5, same, true},
      {kAltF, same, true},
  };
  return c;
}

TEST_F(FieldKeys, EachKindOfFieldTakesItsEditingKeysAndLeavesTheRestToTheWindow) {
  std::vector<FieldKind> kinds = {
      {"text field", MakeString, TextFieldCases(false, false)},
      {"read-only text field", MakeReadOnlyString, TextFieldCases(true, false)},
      {"in-place editor field", MakeInPlaceString, TextFieldCases(false, false)},
      {"text box", MakeTextBox, TextFieldCases(false, true)},
      {"editable combo box", MakeEditableCombo, TextFieldCases(false, false)},
  };
  for (Case& c : kinds[4].cases)
    if (c.key.code == kUp.code) c.toWindow = false;  // Up steps through the combo's items
  for (const FieldKind& kind : kinds) {
    for (const Case& c : kind.cases) {
      SCOPED_TRACE(std::string(kind.name) + ", " + c.key.name);
      ASSERT_EQ(kind.make(), kField);
      Ui::SetActiveGadget(kField);
      if (Ui::GadgetKindOf(kField) == Ui::Gadget_Editor)
        Ui::SetEditorSelection(kField, 3, 3);
      else
        Ui::SimulateKey(1, -1, Ui::VK_End);
      Ui::SetClipboardText(u"pasted");
      const int shortcut = Press(c.key);
      EXPECT_EQ(shortcut, c.toWindow ? ShortcutOf(c.key) : 0);
      EXPECT_EQ(Ui::GetGadgetText(kField), c.textAfter);
      Ui::FreeGadget(kField);
      TakeAll();
    }
  }
}

TEST_F(FieldKeys, AListTakesTypeAheadAndMovesAndLeavesTheRestToTheWindow) {
  ASSERT_EQ(MakeList(), kField);
  Ui::SetActiveGadget(kField);
  EXPECT_EQ(Press({"c", 'C', u"c"}), 0);
  EXPECT_EQ(Ui::GetGadgetState(kField), 2) << "typing a letter finds the item";
  EXPECT_EQ(Press(kUp), 0);
  EXPECT_EQ(Ui::GetGadgetState(kField), 1);
  EXPECT_EQ(Press(kHome), 0);
  EXPECT_EQ(Ui::GetGadgetState(kField), 0);
  for (const Key& k : {kBack, kDelete, kEnter, kSave, kF5, kEscape}) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(Press(k), ShortcutOf(k));
  }
}

// A field's filter sees each key once, before the window's shortcuts: what it handles goes no
// further; what it leaves reaches the field (and the queue) or the window as the table says.
TEST_F(FieldKeys, AFieldsFilterSeesEachKeyFirstAndOnce) {
  ASSERT_EQ(MakeInPlaceString(), kField);
  std::vector<int> seen;
  Ui::SetGadgetEventFilter(kField, [&seen](const Ui::UiEvent& e) {
    if (e.type != Ui::TypeKeyDown) return false;
    seen.push_back(e.keyCode);
    return e.keyCode == Ui::VK_Escape || e.keyCode == Ui::VK_Return || e.keyCode == Ui::VK_Tab;
  });
  Ui::SetActiveGadget(kField);
  Ui::SimulateKey(1, -1, Ui::VK_End);
  seen.clear();
  TakeAll();
  Ui::SimulateKey(1, -1, kTyped.code, kTyped.text);
  const std::vector<Ui::UiEvent> typed = TakeAll();
  EXPECT_EQ(seen, std::vector<int>{'X'});
  EXPECT_EQ(GadgetEvents(typed, kField, Ui::TypeKeyDown).size(), 1u) << "queued once";
  EXPECT_TRUE(OfKind(typed, Ui::Ev_Menu).empty());
  EXPECT_EQ(Ui::GetGadgetText(kField), u"abcx");
  seen.clear();
  for (const Key& k : {kEscape, kEnter}) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(Press(k), 0) << "the filter took it";
  }
  Ui::SimulateKey(1, -1, Ui::VK_Tab);
  EXPECT_EQ(seen, (std::vector<int>{Ui::VK_Escape, Ui::VK_Return, Ui::VK_Tab}));
  EXPECT_EQ(Ui::GetActiveGadget(), kField) << "Tab taken by the filter moves no focus";
  seen.clear();
  EXPECT_EQ(Press(kSave), ShortcutOf(kSave));
  EXPECT_EQ(seen, std::vector<int>{'S'});
  // After a press the shortcuts took, a press on another gadget still asks that gadget's filter.
  ASSERT_EQ(Ui::StringGadget(4, {1, -1, 10, 40, 200, 24}, u""), 4);
  int other = 0;
  Ui::SetGadgetEventFilter(4, [&other](const Ui::UiEvent& e) { return e.type == Ui::TypeKeyDown && ++other > 0; });
  Ui::SimulateKey(1, 4, kTyped.code, kTyped.text);
  EXPECT_EQ(other, 1);
  Ui::FreeGadget(4);
  Ui::FreeGadget(kField);
}

class DialogEscape : public FieldKeys {
 protected:
  void SetUp() override {
    FieldKeys::SetUp();
    Ui::RemoveAllKeyboardShortcuts(1);
    dialog_ = Ui::OpenWindow(Ui::Any, 20, 20, 300, 200, u"Dialog", Ui::Window_Dialog, 1);
    ASSERT_GE(dialog_, 0);
    Ui::ActivateWindow(dialog_);
    ASSERT_GE(Ui::StringGadget(kField, {dialog_, -1, 10, 10, 200, 24}, u"abc"), 0);
    Ui::SetActiveGadget(kField);
    TakeAll();
  }
  void TearDown() override {
    if (Ui::IsWindow(dialog_)) Ui::CloseWindow(dialog_);
    FieldKeys::TearDown();
  }
  int Closes() {
    int n = 0;
    for (const Ui::UiEvent& e : OfKind(TakeAll(), Ui::Ev_CloseWindow)) n += e.window == dialog_;
    return n;
  }
  int dialog_ = -1;
};

TEST_F(DialogEscape, EscClosesADialogFromItsFieldUnlessSomethingTakesIt) {
  Ui::SimulateKey(dialog_, -1, kEscape.code, kEscape.text);
  EXPECT_EQ(Closes(), 1) << "the close request of its close box";
  EXPECT_TRUE(Ui::IsWindow(dialog_)) << "its loop decides";
  // The field's filter takes it first (an in-place editor cancelling).
  Ui::SetGadgetEventFilter(kField, [](const Ui::UiEvent& e) { return e.type == Ui::TypeKeyDown && e.keyCode == Ui::VK_Escape; });
  Ui::SimulateKey(dialog_, -1, kEscape.code, kEscape.text);
  EXPECT_EQ(Closes(), 0);
  Ui::SetGadgetEventFilter(kField, nullptr);
  // A shortcut of its own on Esc runs instead.
  Ui::AddKeyboardShortcut(dialog_, Ui::VK_Escape, 77);
  Ui::SimulateKey(dialog_, -1, kEscape.code, kEscape.text);
  const std::vector<Ui::UiEvent> events = TakeAll();
  EXPECT_TRUE(OfKind(events, Ui::Ev_CloseWindow).empty());
  ASSERT_EQ(OfKind(events, Ui::Ev_Menu).size(), 1u);
  EXPECT_EQ(OfKind(events, Ui::Ev_Menu)[0].menu, 77);
  Ui::RemoveAllKeyboardShortcuts(dialog_);
  // Shift+Esc, and Esc in a window that is no dialog, close nothing.
  Ui::SimulateKey(dialog_, -1, KeyShift | Ui::VK_Escape, kEscape.text);
  EXPECT_EQ(Closes(), 0);
  Ui::ActivateWindow(1);
  ASSERT_EQ(Ui::StringGadget(4, {1, -1, 10, 10, 200, 24}, u""), 4);
  Ui::SimulateKey(1, 4, kEscape.code, kEscape.text);
  EXPECT_TRUE(OfKind(TakeAll(), Ui::Ev_CloseWindow).empty());
  Ui::FreeGadget(4);
}

}  // namespace

namespace {

// A window's shortcut gate: a shortcut whose id it refuses leaves its key to the control with the
// focus (the editor's canvas reports it), one it lets through runs; removing the shortcuts drops
// the gate with them.
TEST_F(FieldKeys, AShortcutItsGateRefusesLeavesTheKeyToTheFocusedCanvas) {
  constexpr int kCanvas = 4;
  ASSERT_EQ(Ui::CanvasGadget(kCanvas, {1, -1, 10, 40, 200, 100}, Ui::Canvas_Keyboard), kCanvas);
  Ui::SetActiveGadget(kCanvas);
  const int save = ShortcutOf(kSave), home = ShortcutOf(kCtrlHome);
  Ui::SetKeyboardShortcutGate(1, [save](int id) { return id != save; });
  const auto press = [](const Key& key) {
    TakeAll();
    Ui::SimulateKey(1, kCanvas, key.code, key.text);
    return TakeAll();
  };
  const auto canvasKeys = [](const std::vector<Ui::UiEvent>& events) {
    int keys = 0;
    for (const Ui::UiEvent& e : OfKind(events, Ui::Ev_Gadget))
      if (e.gadget == kCanvas && e.type == Ui::TypeKeyDown) ++keys;
    return keys;
  };
  std::vector<Ui::UiEvent> events = press(kSave);
  EXPECT_TRUE(OfKind(events, Ui::Ev_Menu).empty());
  EXPECT_EQ(canvasKeys(events), 1);
  events = press(kCtrlHome);
  ASSERT_EQ(OfKind(events, Ui::Ev_Menu).size(), 1u);
  EXPECT_EQ(OfKind(events, Ui::Ev_Menu)[0].menu, home);
  EXPECT_EQ(canvasKeys(events), 0);
  Ui::RemoveAllKeyboardShortcuts(1);
  Ui::AddKeyboardShortcut(1, kSave.code, save);
  events = press(kSave);
  ASSERT_EQ(OfKind(events, Ui::Ev_Menu).size(), 1u) << "the gate went with the shortcuts";
  Ui::FreeGadget(kCanvas);
}

}  // namespace
