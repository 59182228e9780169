// The plugin loader self-check (--test-plugin-loader): sixteen cases over version gating, manifest
// faults, isolation of broken plugins, plugin highlight and alert rules, Reload Plugins and its
// status message, plugin exporters (registration, look-up, an XML export, throwing and non-string
// results, 50,000 rows streamed with bounded memory), the built-in formats, the plugin and recipe
// commands and recipes. The fixtures are read from tests/fixtures/plugins/ and plugins-example/
// under $QUORVEX_DEVROOT, else the current folder, else ".."; every other file is written in the
// private temp folder and removed again.
#pragma once

#include <cstdint>
#include <string>

// 1 when all sixteen cases passed; the key=value report (CR LF lines) goes to *details.
int64_t RunPluginLoaderTests(std::string* details);
