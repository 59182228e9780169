// The paste of a block copied in the editor asks the clipboard who owns it: on a real display
// (Xvfb), a rectangle copied with Ctrl+C pastes back as a block, and the very same text put on
// the clipboard by another program pastes as plain text. The display test runs this program
// again under xvfb-run with the display's platform; without xvfb-run it is skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <unistd.h>

#include "core/text/text_utf.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/input/ui_keys.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/command_output.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

constexpr char kOnDisplay[] = "QUORVEX_CLIPBOARD_ON_DISPLAY";

class ClipboardOwnerOnADisplay : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    if (!std::getenv(kOnDisplay)) GTEST_SKIP() << "runs on a display, started by ClipboardOwner.OnXvfb";
    onDisplay_ = true;
    MainWindowFixture::SetUp();
  }
  void TearDown() override {
    if (onDisplay_) MainWindowFixture::TearDown();
  }
  bool onDisplay_ = false;
  static std::string Lines(EditorSession* s) {
    std::string out;
    for (int64_t line = 0; line < GetSessionLineCount(s); ++line) out += Utf16ToUtf8(GetSessionLine(s, line)) + "|";
    return out;
  }
  // Waits (the window stays live) until `done` holds; false after five seconds.
  static bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) Ui::WaitWindowEvent(10);
    return done();
  }
};

TEST_F(ClipboardOwnerOnADisplay, AnotherProgramsCopyOfTheBlockPastesAsText) {
  const std::string dir = QuorvexTest::TestDir();
  QuorvexTest::WriteBytes(dir + "/ragged.txt", "abcdef\nab\nabcdefgh\n");
  EditorSession* s = Open(dir + "/ragged.txt");
  ASSERT_NE(s, nullptr);
  Ui::SetActiveGadget(Gadget_EditorCanvas);
  const std::string original = Lines(s);
  // A rectangle of columns 1 to 5 over three lines, copied.
  Key(Ui::KeyCtrl | Ui::VK_Home);
  Key(Ui::VK_Right);
  for (int i = 0; i < 2; ++i) Key(Ui::KeyAlt | Ui::KeyShift | Ui::VK_Down);
  for (int i = 0; i < 4; ++i) Key(Ui::KeyAlt | Ui::KeyShift | Ui::VK_Right);
  Key(Ui::KeyCtrl | 'C');
  const std::u16string block = u"bcde\nb   \nbcde";
  ASSERT_TRUE(WaitFor([&] { return Ui::GetClipboardText() == block; }));
  ASSERT_TRUE(Ui::ClipboardHeldByThisProgram());
  const auto pasteAtTheEndOfLine1 = [&] {
    Key(Ui::KeyCtrl | Ui::VK_Home);
    Key(Ui::VK_End);
    Key(Ui::KeyCtrl | 'V');
    return Lines(s);
  };
  const std::string asText = "abcdefbcde|b   |bcde|ab|abcdefgh||";
  const std::string ours = pasteAtTheEndOfLine1();
  EXPECT_NE(ours, asText) << "our own block pastes as a block";
  EXPECT_EQ(ours.substr(0, 11), "abcdefbcde|") << ours;
  Key(Ui::KeyCtrl | 'Z');
  ASSERT_EQ(Lines(s), original);

  // The same text, put there by another program that keeps the clipboard while we paste.
  QuorvexTest::WriteBytes(dir + "/block.txt", Utf16ToUtf8(block));
  FILE* owner = ::popen(("'" QUORVEX_CLIPBOARD_OWNER "' '" + dir + "/block.txt'").c_str(), "w");
  ASSERT_NE(owner, nullptr);
  EXPECT_TRUE(WaitFor([] { return !Ui::ClipboardHeldByThisProgram(); })) << "the other program took the clipboard";
  EXPECT_TRUE(Ui::GetClipboardText() == block);
  EXPECT_EQ(pasteAtTheEndOfLine1(), asText);
  ::pclose(owner);
}

// Runs the test above on a display of its own.
TEST(ClipboardOwner, OnXvfb) {
  if (std::getenv(kOnDisplay)) GTEST_SKIP() << "this is the run on the display";
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is needed for a display";
  const std::string dir = QuorvexTest::TestDir();
  const std::string out = QuorvexTest::CommandOutput(
      "cd '" + dir + "' && env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " + kOnDisplay +
      "=1 xvfb-run -a -s '-screen 0 1280x800x24' /proc/" + std::to_string(::getpid()) +
      "/exe --gtest_filter=ClipboardOwnerOnADisplay.* 2>&1; echo \"exit=$?\"");
  EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
  EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
}

}  // namespace
