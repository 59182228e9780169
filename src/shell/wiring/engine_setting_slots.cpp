// The engines' setting slots; see engine_setting_slots.h.
#include "shell/wiring/engine_setting_slots.h"

#include "sql/engine/duckdb_api.h"
#include "shell/settings/settings_file.h"

void RegisterEngineSettingSlots() {
  G_DuckDbLibrarySetting = [] { return DuckDbLibrarySetting(); };
}
