// The "file_manager" member; see fm_settings.h.
#include "filemanager/window/fm_settings.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

#include "core/files/path_identity.h"
#include "core/files/settings_writer.h"
#include "platform/os/folders.h"

namespace {

// Loads and stores both panels' settings and the active side as one object in the settings JSON.
// Loading fills in defaults first and replaces a value only when the stored one has a usable type,
// so the caller gets a complete state even when nothing could be read. Saving builds the object in
// FileManagerMember and hands it to the settings writer, directly or through its queue. ReadPanel
// and FileManagerMember spell the same keys separately, so a renamed key must change in both.
const char* const kSide[2] = {"left", "right"};
const char* const kFileManagerMember = "file_manager";

bool IsFolder(const std::string& path) {
  // stat follows symbolic links, so a link to a folder counts as a folder.
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A number's integer part, true as 1, anything else 0; saturated to 64 bits.
int64_t IntegerOf(const OrderedJson& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  // An unsigned value above INT64_MAX is capped first, as the cast would otherwise turn it
  // negative.
  if (v.is_number_integer()) return v.is_number_unsigned() ? int64_t(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX)) : v.get<int64_t>();
  if (v.is_number_float()) {
    const double d = std::trunc(v.get<double>());
    if (std::isnan(d)) return 0;
    // Converting a double outside the 64-bit range is undefined; 9.2e18 lies just below 2^63, so
    // whatever passes both tests fits.
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return int64_t(d);
  }
  return 0;
}

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Expects p to hold its defaults already: a key that is absent or of the wrong type leaves its
// field alone, and so does a path that no longer names a folder.
void ReadPanel(const OrderedJson& fm, int side, FmPanelSettings& p) {
  const std::string k = kSide[side];
  auto it = fm.find(k + "_path");
  if (it != fm.end() && it->is_string()) {
    const std::string path = it->get<std::string>();
    // A stored relative path would follow the folder the program starts in: it is made absolute.
    if (IsFolder(path)) p.Path = WithSlash(Document_Core::LexicalAbsolutePath(path));
  }
  it = fm.find(k + "_sort_col");
  if (it != fm.end() && it->is_number()) p.SortColumn = IntegerOf(*it);
  it = fm.find(k + "_mask");
  if (it != fm.end() && it->is_string()) p.Mask = it->get<std::string>();
  it = fm.find(k + "_col_widths");
  if (it != fm.end() && it->is_array()) {
    // A short array leaves the remaining widths as they were, and extra items are ignored. An item
    // that is no number reads as 0 and is raised to the least width.
    for (size_t i = 0; i < 4 && i < it->size(); ++i) p.ColumnWidths[i] = ClampFmColumnWidth(IntegerOf((*it)[i]));
  }
}

}  // namespace

int64_t ClampFmColumnWidth(int64_t width) { return std::clamp(width, kFmMinColumnWidth, kFmMaxColumnWidth); }

std::string FileManagerSettingsPath() { return Platform_Folders::ConfigDir() + "/settings.json"; }

std::string FmHomeFolder() { return WithSlash(Platform_Folders::HomeDir()); }

FmSettingsState LoadFileManagerSettings(const std::string& path) {
  FmSettingsState s;
  // Set before the early returns below, so that each of them hands back usable folders.
  for (FmPanelSettings& p : s.Panels) p.Path = FmHomeFolder();
  const SettingsDocument d = ReadSettingsDocument(path);
  if (!d.loaded) return s;
  const auto fm = d.root.find("file_manager");
  if (fm == d.root.end() || !fm->is_object()) return s;
  ReadPanel(*fm, 0, s.Panels[0]);
  ReadPanel(*fm, 1, s.Panels[1]);
  const auto active = fm->find("active_panel");
  if (active != fm->end() && active->is_number()) {
    const int64_t a = IntegerOf(*active);
    // Only 1 selects the right panel; a stored 1.9 is truncated to 1, while 2 or -1 gives the
    // left.
    s.ActivePanel = a == 1 ? 1 : 0;
  }
  return s;
}

namespace {

OrderedJson FileManagerMember(const FmSettingsState& state) {
  OrderedJson fm = OrderedJson::object();
  fm["left_path"] = state.Panels[0].Path;
  fm["right_path"] = state.Panels[1].Path;
  fm["active_panel"] = state.ActivePanel == 1 ? 1 : 0;
  fm["left_sort_col"] = state.Panels[0].SortColumn;
  fm["right_sort_col"] = state.Panels[1].SortColumn;
  fm["left_mask"] = state.Panels[0].Mask;
  fm["right_mask"] = state.Panels[1].Mask;
  for (int side = 0; side < 2; ++side) {
    OrderedJson widths = OrderedJson::array();
    // Clamped on writing as well as on reading, so the file holds only widths within the limits.
    for (int64_t w : state.Panels[side].ColumnWidths) widths.push_back(ClampFmColumnWidth(w));
    fm[std::string(kSide[side]) + "_col_widths"] = std::move(widths);
  }
  return fm;
}

}  // namespace

int SaveFileManagerSettings(const std::string& path, const FmSettingsState& state, const SettingsNotify& notify) {
  return ReplaceSettingsMember(path, kFileManagerMember, FileManagerMember(state), notify);
}

void QueueFileManagerSettings(const std::string& path, const FmSettingsState& state, SettingsNotify notify) {
  // The JSON is built during this call, so later changes to state do not reach what was queued.
  QueueSettingsMember(path, kFileManagerMember, FileManagerMember(state), std::move(notify));
}
