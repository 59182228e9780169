// Export Filtered Rows (command 63, Ctrl+Shift+E) and Export with Data Sanitization (command
// 567): asks for the target and its format, checks the limits, takes the row snapshot of what the
// tab shows and starts the export worker; the outcome arrives through the worker's events.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EditorSession;
struct ExportSanitizerChoice;

// A plugin exporter as the save requester offers it.
struct CsvExportPluginChoice {
  std::u16string id;
  std::u16string label;
  std::u16string extension;  // without the dot
};
// The plugin exporters in registry order (the scripting module fills it; empty: none).
inline std::vector<CsvExportPluginChoice> (*G_CsvExportPluginChoicesSlot)() = nullptr;

// 1 when the worker was started; 0 when there was nothing to do, the user cancelled, or the
// export was refused with a message.
int StartCsvExportFiltered(EditorSession* session, int sanitize);

// The part after the requester: the job for the chosen target and format (with sanitizing when
// given), the limits, the snapshot and the worker. 1 started; 0 refused with a message box.
int LaunchCsvExport(EditorSession* session, const std::u16string& path, int64_t format,
                    const std::u16string& exporterId, const ExportSanitizerChoice* sanitizing);

// The save requester's patterns and the matching extension list (plugin exporters after the
// built-in formats, "All files" last).
void BuildCsvExportPatterns(const std::vector<CsvExportPluginChoice>& plugins, std::u16string& patterns,
                            std::u16string& extensions);
