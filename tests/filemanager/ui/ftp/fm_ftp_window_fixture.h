// What the FTP window tests share: the file manager window offscreen with worker events through
// the runtime's queue, a fresh settings file, passwords sealed with the key file (no session
// bus), clicks on gadgets, and pumping the loop until something is so.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <unistd.h>

#include "core/files/settings_document.h"
#include "filemanager/ftp/profiles/ftp_profiles.h"
#include "filemanager/panels/fs_drives.h"
#include "filemanager/theme/fm_palette.h"
#include "filemanager/ui/ftp/fm_ftp_connect.h"
#include "filemanager/ui/loop/fm_loop.h"
#include "filemanager/ui/panels/fm_panels.h"
#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "filemanager/window/fm_settings.h"
#include "platform/os/folders.h"
#include "platform/os/secret_store.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/input/ui_simulate.h"
#include "tests/filemanager/ui/commands/fm_window_test_events.h"
#include "tests/support/test_env.h"

class FmFtpWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    savedBus_ = bus ? std::optional<std::string>(bus) : std::nullopt;
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    Platform_Secrets::ResetSecretStoreState();
    ResetSettingsDocumentState();
    FM_ResetPalette();
    savedQueue_ = FmWindowTestEvents::Begin();
    begun_ = true;
    dir_ = QuorvexTest::TestDir() + "/";
    unlink(FileManagerSettingsPath().c_str());
    std::filesystem::remove_all(Platform_Folders::DataDir() + "/secret-box.key");
    ASSERT_EQ(BuildFileManagerWindow(u"Quorvex File Manager", 1000, 650), FmIds::Window);
    LoadPanel(0, dir_, "");
    LoadPanel(1, dir_, "");
    Pump();
  }
  void TearDown() override {
    if (begun_) FmWindowTestEvents::End(savedQueue_);
    G_CertPromptPanel = -1;
    unlink(FileManagerSettingsPath().c_str());
    if (savedBus_) setenv("DBUS_SESSION_BUS_ADDRESS", savedBus_->c_str(), 1);
    Platform_Secrets::ResetSecretStoreState();
  }
  // Hands every waiting event to the loop.
  static void Pump() { FmTestPump::PumpFileManager(); }
  // Runs the loop until `done` holds (at most 30 s: the local servers are slow on a loaded machine).
  static bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1500 && !done(); ++i) {
      Ui::FlushToolkit();
      const int kind = Ui::WaitWindowEvent(20);
      if (kind != Ui::Ev_None) FileManagerLoop(kind, Ui::CurrentEvent());
    }
    Pump();  // and the rows the answer had made again (a mask typed meanwhile)
    return done();
  }
  static void Click(int gadget) {
    Ui::SimulateMouse(gadget, Ui::Mouse_Click, 5, 5);
    Pump();
  }
  // The drive selector of panel p set to its entry `text`, as a user picks it: its change event
  // reaches the loop.
  static bool PickDrive(int64_t p, const std::u16string& text) {
    UpdateDriveSelector(p);
    Pump();
    const int combo = G_FmPanels[p].DriveGadget;
    for (int i = 0; i < Ui::CountGadgetItems(combo); ++i)
      if (Ui::GetGadgetItemText(combo, i) == text) {
        Ui::SetGadgetState(combo, i);
        Pump();
        return true;
      }
    return false;
  }

  std::string dir_;
  WorkerEventQueueSlots savedQueue_;
  bool begun_ = false;
  std::optional<std::string> savedBus_;
};
