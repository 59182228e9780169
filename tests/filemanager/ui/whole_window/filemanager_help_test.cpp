// F1 in the file manager window, as the program wires it: the help page it opens has the file
// manager's section, and when no program opens the page the file manager's own status line says
// so (the editor's status bar is not on the screen).
#include <gtest/gtest.h>

#include <chrono>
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
#include "platform/ui/windows/ui_windows.h"
#include "shell/help/help_docs.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

void PumpFileManager() {
  Ui::ProcessPendingEvents();
  for (int kind; (kind = Ui::WaitWindowEvent(0)) != Ui::Ev_None;) FileManagerLoop(kind, Ui::CurrentEvent());
}

TEST(FileManagerHelp, F1OpensTheFileManagerSectionOrSaysInTheFileManagerWhyNot) {
  ASSERT_TRUE(Ui::EnsureGuiContext());
  ResetSettingsDocumentState();
  FM_ResetPalette();
  const std::string dir = QuorvexTest::TestDir();
  const std::u16string target = HelpDocumentTarget(u"file-manager", "");
  const size_t hash = target.find(u'#');
  ASSERT_NE(hash, std::u16string::npos);
  ASSERT_EQ(target[0], u'/') << "the page beside the program";
  const std::string page = QuorvexTest::ReadBytes(Utf16ToUtf8(target.substr(0, hash)));
  EXPECT_NE(page.find("<h2 id=\"file-manager\">"), std::string::npos);

  // A desktop without a program for the page: its handler ends with status 3.
  mkdir((dir + "/tools").c_str(), 0755);
  QuorvexTest::WriteBytes(dir + "/tools/xdg-open", "#!/bin/sh\nexit 3\n");
  chmod((dir + "/tools/xdg-open").c_str(), 0755);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir + "/tools:" + path).c_str(), 1);
  WireFileManager();
  ASSERT_EQ(BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650), FmIds::Window);
  Ui::SimulateKey(FmIds::Window, -1, Ui::VK_F1);
  const std::u16string expected = u"No program could open " + target + u".";
  // The handler is a process of its own: a busy machine may take many seconds to start it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (FmStatusText() != expected && std::chrono::steady_clock::now() < giveUp) {
    PumpFileManager();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(FmStatusText(), expected);
  // Resizing the window redraws the status line with the message it shows.
  Ui::ResizeWindow(FmIds::Window, -1, -1, 1100, 700);
  PumpFileManager();
  EXPECT_EQ(FmStatusText(), expected) << "after a resize";
  CloseFileManager();
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
  }
  ResetFmPanels();
  G_FmWindowSlots = {};
  G_StartupApplications = {};
}

}  // namespace
