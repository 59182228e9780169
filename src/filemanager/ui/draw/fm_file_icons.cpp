// The panel rows' icon cache; see fm_file_icons.h.
#include "filemanager/ui/draw/fm_file_icons.h"

#include <cctype>
#include <map>
#include <utility>

#include "core/text/text_utf.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

// Icons are made at the size the rows draw them; a new size (the display scale changed) makes
// them again.
struct IconCache {
  // 0 means no size yet. FM_FileIcon refuses sizes below 1, so the first request always differs
  // and sets it.
  int64_t size = 0;
  int folder = -1;
  std::map<std::string, int> files;
};
IconCache g_icons;

void UseSize(int64_t size) {
  if (size == g_icons.size) return;
  // Must come before the assignment, since releasing resets the whole cache, size included.
  FM_ReleaseIcons();
  g_icons.size = size;
}

}  // namespace

std::string FmIconKey(const std::string& extension) {
  size_t begin = 0, end = extension.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(extension[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(extension[end - 1]))) --end;
  std::string key = extension.substr(begin, end - begin);
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (key.empty()) return ".txt";
  // " CPP " and ".cpp" both end as ".cpp" and so share one icon.
  return key[0] == '.' ? key : "." + key;
}

int FM_FileIcon(const std::string& extension, bool folder, int64_t size) {
  if (size < 1) return -1;
  UseSize(size);
  if (folder) {
    // A failed load leaves the value negative, so the next call tries again.
    if (g_icons.folder < 0) g_icons.folder = Ui::ShellIconImage(Ui::Any, u"", true, int(size));
    return g_icons.folder;
  }
  std::string key = FmIconKey(extension);
  const auto found = g_icons.files.find(key);
  if (found != g_icons.files.end()) return found->second;
  const int image = Ui::ShellIconImage(Ui::Any, Utf8ToUtf16(key), false, int(size));
  // Failures are not stored, or the extension would stay without an icon until the cache is
  // released.
  if (image >= 0) g_icons.files.emplace(std::move(key), image);
  return image;
}

void FM_ReleaseIcons() {
  if (g_icons.folder >= 0) Ui::FreeImage(g_icons.folder);
  // Image numbers handed out earlier end here, so callers should ask for the icon at each draw and
  // not keep it.
  for (const auto& [key, image] : g_icons.files) Ui::FreeImage(image);
  g_icons = IconCache{};
}
