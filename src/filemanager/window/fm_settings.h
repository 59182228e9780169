// The file manager's member "file_manager" of the settings file: each panel's folder, sort
// column, file mask and column widths, and which panel was active.
//
// The file is $XDG_CONFIG_HOME/quorvex/settings.json, also when the editor keeps its settings
// beside the program. A save re-reads the file and replaces only this member (core/files/
// settings_document.h), so the editor's members and "ftp_profiles" survive, also when another
// process rewrote them after our load. GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "core/files/settings_document.h"

// Column widths are kept within this range: narrower columns are unusable, wider ones overflow
// the layout's arithmetic.
inline constexpr int64_t kFmMinColumnWidth = 40;
inline constexpr int64_t kFmMaxColumnWidth = 10000;
int64_t ClampFmColumnWidth(int64_t width);

struct FmPanelSettings {
  std::string Path;          // ends with "/"
  int64_t SortColumn = 0;    // 0 name, 1 extension, 2 size, 3 date
  std::string Mask;
  int64_t ColumnWidths[4] = {200, 50, 80, 130};
};

struct FmSettingsState {
  FmPanelSettings Panels[2];
  int64_t ActivePanel = 0;
};

std::string FileManagerSettingsPath();
// The home folder with a final "/".
std::string FmHomeFolder();

// The defaults (both panels at the home folder, name order, no mask, widths 200, 50, 80, 130,
// the left panel active), then what the member holds. A missing, empty or unreadable file, a
// root that is not an object or a member of another type keeps the defaults.
FmSettingsState LoadFileManagerSettings(const std::string& path);
// Writes the member; 1 when the file holds it. `notify` hears of an unreadable file kept aside.
int SaveFileManagerSettings(const std::string& path, const FmSettingsState& state, const SettingsNotify& notify);
// The same write handed to the settings file's background writer (core/files/settings_writer.h):
// the window goes on at once; `notify` is then called on the writer thread.
void QueueFileManagerSettings(const std::string& path, const FmSettingsState& state, SettingsNotify notify);
