// F1 in the file manager window, as the program wires it: the help page it opens has the file
// manager's section, and when no program opens the page the file manager's own status line says
// so (the editor's status bar is not on the screen). The desktop's handler is a fake one first on
// PATH, in the test's own folder; the window goes on answering while it runs, and a handler that
// cannot be started is named in the help's error box.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

#include "app/filemanager_wiring.h"
#include "cli/cli_startup_mode.h"
#include "core/files/settings_document.h"
#include "core/text/text_utf.h"
#include "filemanager/panels/fs_drives.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/ui/loop/fm_loop.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "filemanager/window/fm_settings.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/help/help_docs.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

void PumpFileManager() {
  Ui::ProcessPendingEvents();
  for (int kind; (kind = Ui::WaitWindowEvent(0)) != Ui::Ev_None;) FileManagerLoop(kind, Ui::CurrentEvent());
}

class FileManagerHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    ResetSettingsDocumentState();
    FM_ResetPalette();
    dir_ = QuorvexTest::TestDir();
    mkdir((dir_ + "/tools").c_str(), 0755);
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    target_ = HelpDocumentTarget(u"file-manager", "");
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      if (call.kind == Ui::Request_Message) boxes_.push_back(call.title + u"|" + call.text);
      Ui::RequesterAnswer a;
      a.answer = Ui::Answer_Ok;
      return a;
    });
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    Ui::SetRequesterHook({});
    if (built_) CloseFileManager();
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
    }
    ResetFmPanels();
    G_FmWindowSlots = {};
    G_StartupApplications = {};
  }
  // The fake handler, alone on PATH with the shell's tools after it (or with nothing when the
  // script is empty).
  void UseHandler(const std::string& script) {
    if (script.empty()) {
      setenv("PATH", (dir_ + "/empty").c_str(), 1);
      return;
    }
    QuorvexTest::WriteBytes(dir_ + "/tools/xdg-open", script);
    chmod((dir_ + "/tools/xdg-open").c_str(), 0755);
    setenv("PATH", (dir_ + "/tools:" + path_).c_str(), 1);
  }
  void PressF1() {
    WireFileManager();
    ASSERT_EQ(BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650), FmIds::Window);
    built_ = true;
    Ui::SimulateKey(FmIds::Window, -1, Ui::VK_F1);
  }
  // The loop until `done`; the handler is a process of its own, which a busy machine may take
  // many seconds to start.
  static void PumpUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
      PumpFileManager();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::u16string NoProgramSentence() const { return u"No program could open " + target_ + u"."; }
  std::u16string HelpBox() const { return u"Help|Could not open help documentation:\r\n" + target_; }

  std::string dir_, path_;
  std::u16string target_;
  std::vector<std::u16string> boxes_;
  bool built_ = false;
};

TEST_F(FileManagerHelp, F1OpensTheFileManagerSectionOrSaysInTheFileManagerWhyNot) {
  const size_t hash = target_.find(u'#');
  ASSERT_NE(hash, std::u16string::npos);
  ASSERT_EQ(target_[0], u'/') << "the page beside the program";
  const std::string page = QuorvexTest::ReadBytes(Utf16ToUtf8(target_.substr(0, hash)));
  EXPECT_NE(page.find("<h2 id=\"file-manager\">"), std::string::npos);

  // A desktop without a program for the page: its handler ends with status 3.
  UseHandler("#!/bin/sh\nexit 3\n");
  PressF1();
  PumpUntil([&] { return FmStatusText() == NoProgramSentence(); });
  EXPECT_EQ(FmStatusText(), NoProgramSentence());
  // Resizing the window redraws the status line with the message it shows.
  Ui::ResizeWindow(FmIds::Window, -1, -1, 1100, 700);
  PumpFileManager();
  EXPECT_EQ(FmStatusText(), NoProgramSentence()) << "after a resize";
  EXPECT_TRUE(boxes_.empty());
}

// A slow handler: the window answers (a resize, a second F1) while it runs, and its answer comes
// once it ends.
TEST_F(FileManagerHelp, TheWindowAnswersWhileTheHandlerIsStillRunning) {
  const std::string started = dir_ + "/started", go = dir_ + "/go";
  UseHandler("#!/bin/sh\n: >> '" + started + "'\nwhile [ ! -e '" + go +
             "' ]; do sleep 0.05; done\nexit 3\n");
  PressF1();
  const std::u16string before = FmStatusText();
  PumpUntil([&] { return access(started.c_str(), F_OK) == 0; });
  ASSERT_EQ(access(started.c_str(), F_OK), 0) << "the handler ran";
  Ui::ResizeWindow(FmIds::Window, -1, -1, 1100, 700);
  PumpFileManager();
  EXPECT_EQ(Ui::WindowWidth(FmIds::Window), 1100) << "the window answered while the handler ran";
  EXPECT_EQ(FmStatusText(), before) << "no answer before the handler ends";
  QuorvexTest::WriteBytes(go, "");
  PumpUntil([&] { return FmStatusText() == NoProgramSentence(); });
  EXPECT_EQ(FmStatusText(), NoProgramSentence());
  EXPECT_TRUE(boxes_.empty());
}

// A handler that cannot be started, known at once (none on PATH) or only when the desktop tries
// it (its interpreter is missing): the help's error box names the page.
TEST_F(FileManagerHelp, AHandlerThatCannotStartIsNamedInTheHelpBox) {
  struct Case {
    const char* name;
    std::string script;
  };
  const Case cases[] = {{"no handler on PATH", ""},
                        {"a handler whose interpreter is missing", "#!/no/such/interpreter\nexit 0\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.clear();
    UseHandler(c.script);
    if (!built_) {
      PressF1();
    } else {
      Ui::SimulateKey(FmIds::Window, -1, Ui::VK_F1);
    }
    PumpUntil([&] { return !boxes_.empty(); });
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], HelpBox());
    EXPECT_NE(FmStatusText(), NoProgramSentence());
  }
}

}  // namespace
