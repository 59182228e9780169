// The command handlers of this build, registered once at start-up (see cli_public.h).
#include "cli/cli_public.h"

void Cli_RegisterBuiltCommands() {
  // One line per command handler as it lands, e.g.
  //   Cli_RegisterCommand("convert", CliCommandConvert);
}
