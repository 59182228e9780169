// File > Save with Encoding on an unmodified document read from disk, on the real main window
// offscreen: the chosen encoding (or byte-order mark) is in the status bar at once, ticked in the
// menu, and makes the document savable, so that Ctrl+S writes the file in it; choosing what the
// file already has changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "core/text/text_utf.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "shell/bars/status_messages.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

using QuorvexTest::ReadBytes;
using QuorvexTest::WriteBytes;

using SaveEncodingWindow = QuorvexTest::MainWindowFixture;

constexpr int kSaveCommand = 3;

TEST_F(SaveEncodingWindow, AChosenEncodingShowsAtOnceAndCtrlSWritesIt) {
  const std::string dir = QuorvexTest::TestDir();
  const std::string utf16le("\xFF\xFE" "c\0a\0f\0\xE9\0\n\0", 12), utf8 = "caf\xC3\xA9\n";
  struct Case {
    const char* name;
    std::string bytes;  // the file as it was
    int item;           // the Save with Encoding item chosen
    const char* shown;  // in the status bar at once
    bool savable;
    std::string saved;  // what Ctrl+S leaves in the file
  } cases[] = {
      {"UTF-16 LE to BE", utf16le, 18, "Enc: UTF-16 BE BOM", true, std::string("\xFE\xFF\0c\0a\0f\0\xE9\0\n", 12)},
      {"UTF-16 LE to UTF-8", utf16le, 16, "Enc: UTF-8 ", true, utf8},
      {"UTF-8 to ANSI", utf8, 19, "Enc: ANSI", true, "caf\xE9\n"},
      {"UTF-8 gains its mark", utf8, 20, "Enc: UTF-8 BOM", true, "\xEF\xBB\xBF" + utf8},
      {"UTF-8 as it is", utf8, 16, "Enc: UTF-8 ", false, utf8},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/doc" + std::to_string(++n) + ".txt";
    WriteBytes(path, c.bytes);
    EditorSession* s = Open(path);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->stamp.modified, 0);
    ASSERT_FALSE(Ui::IsMenuItemEnabled(1, kSaveCommand)) << "nothing to save yet";
    ClearStatusMessage();  // what the open said; the status line then shows its own text
    Pump();
    ASSERT_TRUE(Ui::ChooseMenuItem(1, c.item));
    Pump();
    const std::string status = Utf16ToUtf8(Ui::GetGadgetText(Gadget_StatusBar));
    EXPECT_NE(status.find(c.shown), std::string::npos) << "[" << status << "]";
    if (c.item != 20) {
      EXPECT_TRUE(Ui::IsMenuItemChecked(1, c.item));
    }
    EXPECT_EQ(Ui::IsMenuItemEnabled(1, kSaveCommand), c.savable);
    Key(Ui::KeyCtrl | 'S');
    EXPECT_TRUE(ReadBytes(path) == c.saved) << testing::PrintToString(ReadBytes(path));
    EXPECT_EQ(s->stamp.modified, 0);
  }
}

}  // namespace
