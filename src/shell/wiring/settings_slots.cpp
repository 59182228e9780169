// The settings side's slots; see settings_slots.h.
#include "shell/wiring/settings_slots.h"

#include "core/document/settings_record.h"
#include "core/text/hotkey_text.h"
#include "shell/startup/editor_startup.h"
#include "shell/settings/hotkeys.h"
#include "shell/settings/settings_apply.h"
#include "shell/settings/settings_file.h"
#include "shell/settings/settings_notice.h"
#include "shell/wiring/engine_setting_slots.h"

void RegisterSettingsSlots() {
  RegisterEngineSettingSlots();

  EditorWindowSlots& w = G_EditorWindowSlots;
  w.loadConfigState = LoadConfigState;
  w.saveConfigState = SaveConfigState;
  w.settingsFileMissing = SettingsFileMissing;
  w.configFontSize = [] { return int(AppConfig.font_size); };
  w.installMacroHotkey = [] {
    InitMacroHotkey();
    InstallMacroHotkeyShortcut();
  };
  // Start-up's one-time notices of an interactive run (not under --cli-log): what the settings
  // load had to say, then the shortcut conflicts.
  w.warnGlobalHotkeyConflicts = [] {
    ShowPendingSettingsNotices();
    WarnGlobalHotkeyConflicts();
  };
}
