// Every kind of input field of the main window, keys pressed as a keyboard sends them to the
// field with the focus: the field edits with its keys (typing, Backspace, Home, Delete, Ctrl+A
// and Ctrl+C, the last two also the window's Select All and Copy), and a key the field has no use
// for (Ctrl+Shift+I, Toggle Indent Guides) still runs the window's command.
#include <gtest/gtest.h>

#include <functional>

#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "shell/window/control_numbers.h"
#include "shell/window/panel_visibility.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/wiring/view_settings.h"
#include "tabular/state/table_state.h"

namespace {

constexpr int kFindField = 3, kReplaceField = 5;

class FocusedFieldKeys : public QuorvexTest::MainWindowFixture {
 protected:
  void TearDown() override {
    Ui::ClearClipboard();
    G_ShowIndentGuides = guides_;
    SetSqlBarVisible(0);
    MainWindowFixture::TearDown();
  }

 public:
  static void Press(int fullKey, const std::u16string& text = u"") {
    Ui::SimulateKey(1, Ui::GetActiveGadget(), fullKey, text);
    Pump();
  }
  static void Chord(int fullKey) {
    Ui::SimulateKeyChord(1, Ui::GetActiveGadget(), fullKey);
    Pump();
  }
  EditorSession* Text() {
    EditorSession* s = Session(u"one\ntwo\nthree\n", 0);
    Ui::SetActiveGadget(Gadget_EditorCanvas);
    return s;
  }
  EditorSession* Csv() {
    const std::string path = QuorvexTest::TestDir() + "/fields.csv";
    QuorvexTest::WriteBytes(path, "a,b\n1,2\n");
    EditorSession* s = Open(path);
    Ui::SetActiveGadget(Gadget_EditorCanvas);
    return s;
  }
  int64_t guides_ = G_ShowIndentGuides;
};

struct FieldCase {
  const char* name;
  std::function<EditorSession*(FocusedFieldKeys&)> session;
  std::function<void()> focus;  // opens the field the way a user does and leaves the focus in it
  int field;                    // the gadget expected to have the focus then (0: the cell editor)
};

TEST_F(FocusedFieldKeys, EachFieldEditsWithItsKeysAndLeavesTheRestToTheWindow) {
  const auto text = [](FocusedFieldKeys& t) { return t.Text(); };
  const std::vector<FieldCase> cases = {
      {"find field", text, [] { Chord(Ui::KeyCtrl | 'F'); }, kFindField},
      {"replace field", text,
       [] {
         Chord(Ui::KeyCtrl | 'H');
         Ui::SetActiveGadget(kReplaceField);
       },
       kReplaceField},
      {"command palette filter", text, [] { Chord(Ui::KeyCtrl | Ui::KeyShift | 'P'); }, Gadget_PaletteInput},
      {"SQL query field", [](FocusedFieldKeys& t) { return t.Csv(); }, [] { Chord(Ui::KeyCtrl | 'Q'); },
       Gadget_SqlField},
      {"grid cell editor", [](FocusedFieldKeys& t) { return t.Csv(); }, [] { Press(Ui::VK_F1 + 1); }, 0},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorSession* s = c.session(*this);
    ASSERT_NE(s, nullptr);
    c.focus();
    const int field = c.field ? c.field : int(TableModeOf(s).CsvEditGadgetID);
    ASSERT_GT(field, 0);
    ASSERT_EQ(Ui::GetActiveGadget(), field);
    Ui::SetGadgetText(field, u"abc");
    Press(Ui::VK_End);
    Press('X', u"x");
    EXPECT_EQ(Ui::GetGadgetText(field), u"abcx");
    Press(Ui::VK_Back, u"\b");
    EXPECT_EQ(Ui::GetGadgetText(field), u"abc");
    Press(Ui::VK_Home);
    Press('Y', u"y");
    EXPECT_EQ(Ui::GetGadgetText(field), u"yabc");
    Press(Ui::VK_Home);
    Press(Ui::VK_Delete, u"\x7f");  // Del is a menu item's key too
    EXPECT_EQ(Ui::GetGadgetText(field), u"abc");
    Chord(Ui::KeyCtrl | 'A');
    Chord(Ui::KeyCtrl | 'C');
    EXPECT_EQ(Ui::GetClipboardText(), u"abc");
    const int64_t guides = G_ShowIndentGuides;
    Chord(Ui::KeyCtrl | Ui::KeyShift | 'I');
    EXPECT_NE(G_ShowIndentGuides, guides) << "the window's command ran";
    TearDown();
    SetUp();
  }
}

}  // namespace
