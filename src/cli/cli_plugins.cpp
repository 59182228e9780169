// Plugins before a command; see cli_plugins.h.
#include "cli/cli_plugins.h"

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/console/cli_console.h"
#include "core/text/text_utf.h"
#include "scripting/plugins/plugin_loader.h"

// Asks the options first whether a plugin could matter, then turns what the loader reports into
// printed errors. The wait notice gives whole seconds, so 10000 ms reads as 10. Failures are
// collected and printed once loading returns; the caller gets no result.
void LoadPluginsForCommandLine(const CliOptions& options) {
  if (!CliRunMayWritePluginFormat(options)) return;
  std::vector<std::u16string> failures;
  LoadStartupPlugins(&failures, [](const std::u16string& id, uint64_t limitMs) {
    CliPrintError("quorvex: plugin '" + Utf16ToUtf8(id) + "' is still loading; its entry script is stopped after " +
                  std::to_string(limitMs / 1000) + " seconds.");
  });
  for (const std::u16string& failure : failures) CliPrintError("quorvex: a plugin was not loaded: " + Utf16ToUtf8(failure));
}
