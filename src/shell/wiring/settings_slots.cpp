// The settings side's slots; see settings_slots.h.
#include "shell/wiring/settings_slots.h"

#include "shell/commands/command_services.h"
#include "shell/settings/settings_apply.h"
#include "shell/settings/settings_file.h"
#include "shell/wiring/engine_setting_slots.h"

void RegisterSettingsSlots() {
  RegisterEngineSettingSlots();

  CommandServiceSlots& s = G_CommandServices;
  s.saveConfigState = SaveConfigState;
  s.setConfigFontSize = [](int size) { SetConfigFontSize(size); };
}
