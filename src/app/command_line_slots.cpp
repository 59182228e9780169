// The command line's registration; see command_line_slots.h. Every function called here links no
// window code (a test checks that the command-line program needs none of the toolkit's libraries).
#include "app/command_line_slots.h"

#include "app/tabular/export_writers_wiring.h"
#include "app/sql/sql_filter_wiring.h"
#include "app/sql/sql_tools_wiring.h"
#include "cli/cli_public.h"
#include "cli/cli_startup_mode.h"
#include "core/document/io/compressed_open.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_database_file.h"
#include "logs/index/log_index_jobs.h"
#include "logs/index/log_template_index.h"
#include "scripting/callback_table.h"
#include "shell/wiring/engine_setting_slots.h"
#include "shell/wiring/engine_slots.h"

void RegisterStartupFileProbe() {
  G_StartupApplications.IsDbbDatabaseFile = [](const std::string& path) {
    return Dbb::IsDbbDatabaseFile(Utf8ToUtf16(path));
  };
}

void FillCommandLineSlots() {
  FillEngineSlots();
  RegisterLogTemplateIndex();
  RegisterLogIndexJobs();
  Cli_RegisterBuiltCommands();
  RegisterStartupFileProbe();
  RegisterEngineSettingSlots();
  WireExportWriters();
  WireSqlTools();
  WireInPlaceSqlFilter();
}
