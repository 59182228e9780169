// The settings side's slots; see settings_slots.h.
#include "shell/wiring/settings_slots.h"

#include "shell/settings/settings_apply.h"
#include "shell/settings/settings_file.h"
#include "shell/wiring/engine_setting_slots.h"

void RegisterSettingsSlots() {
  RegisterEngineSettingSlots();

}
