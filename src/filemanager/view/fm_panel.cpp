// Panel decisions without a window; see fm_panel.h.
#include "filemanager/view/fm_panel.h"

#include "core/text/text_utf.h"
#include "filemanager/panels/fs_masks.h"
#include "filemanager/view/fm_panel_view.h"

namespace {

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = char(a + 32);
    if (b >= 'A' && b <= 'Z') b = char(b + 32);
    if (a != b) return false;
  }
  return true;
}

// The length of "scheme://host[:port]" of an FTP path (0 for a local one).
size_t FtpRootLength(std::string_view path) {
  if (!IsFtpPath(path)) return 0;
  const size_t hostStart = path.find("://") + 3;
  const size_t slash = path.find('/', hostStart);
  return slash == std::string_view::npos ? path.size() : slash;
}

}  // namespace

bool IsFtpPath(std::string_view path) { return StartsNoCase(path, "ftp://") || StartsNoCase(path, "ftps://"); }

bool IsFtpPanel(const FmPanel& p) { return p.Session != nullptr || IsFtpPath(p.Path); }

bool ParentOfPanelPath(std::string_view path, std::string& parent, std::string& name) {
  parent.clear();
  name.clear();
  const size_t root = FtpRootLength(path);
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  if (root > 0 && path.size() <= root) return false;
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || (root > 0 && slash < root)) return false;
  parent = std::string(path.substr(0, slash + 1));
  name = std::string(path.substr(slash + 1));
  return !parent.empty() && !name.empty();
}

std::string PanelFolderPath(std::string_view path) {
  std::string out(path);
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

std::string SessionPathOfDisplayUrl(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  const size_t slash = url.find('/', scheme + 3);
  return slash == std::string_view::npos ? std::string("/") : std::string(url.substr(slash));
}

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// 1 or 0 when an ASCII prefix settles it on the name's ASCII bytes alone, -1 when a non-ASCII
// byte of the name comes first (it may upper-case to ASCII: "ſ" to "S").
int AsciiPrefixMatch(std::string_view name, std::string_view upperPrefix) {
  for (size_t i = 0; i < upperPrefix.size(); ++i) {
    if (i >= name.size()) return 0;
    if (static_cast<unsigned char>(name[i]) >= 0x80) return -1;
    if (AsciiUpper(name[i]) != upperPrefix[i]) return 0;
  }
  return 1;
}

// A key holds the name's first 8 bytes, the first at the top, upper-cased; a byte that is not
// ASCII is stored as 0x80 and ends the key (such a name is compared whole). A shorter name leaves
// zero bytes, which no typed character equals.
uint64_t TypeAheadKeyOf(std::string_view name) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8 && i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    key |= uint64_t(c >= 0x80 ? 0x80 : static_cast<unsigned char>(AsciiUpper(char(c)))) << (56 - 8 * i);
    if (c >= 0x80) break;
  }
  return key;
}

}  // namespace

FmTypeAheadKeys MakeTypeAheadKeys(const std::vector<FmEntry>& rows) {
  auto keys = std::make_shared<std::vector<uint64_t>>();
  keys->reserve(rows.size());
  for (const FmEntry& e : rows) keys->push_back(TypeAheadKeyOf(e.Name));
  return keys;
}

int64_t TypeAheadRow(const std::vector<FmEntry>& rows, std::u16string_view prefix, const std::vector<uint64_t>* keys) {
  const std::string p = Utf16ToUtf8(prefix);
  // A key of type-ahead on a folder of 200,000 names stays within a frame: an ASCII prefix (what
  // is typed nearly always) is compared with each row's key, or byte by byte, and only a name
  // that is not ASCII where it counts is upper-cased whole.
  bool ascii = true;
  std::string upper;
  for (char c : p) {
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    upper.push_back(AsciiUpper(c));
  }
  if (keys && keys->size() != rows.size()) keys = nullptr;
  const size_t head = std::min<size_t>(upper.size(), 8);
  const uint64_t mask = head == 0 ? 0 : ~uint64_t(0) << (64 - 8 * head);
  const uint64_t want = TypeAheadKeyOf(upper) & mask;
  const uint64_t foreign = 0x8080808080808080ull & mask;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (ascii && keys) {
      const uint64_t key = (*keys)[i];
      // Decided by the key: its bytes differ and none of them is a non-ASCII mark.
      if ((key & mask) != want && (key & foreign) == 0) continue;
    }
    const int quick = ascii ? AsciiPrefixMatch(rows[i].Name, upper) : -1;
    if (quick == 1 || (quick < 0 && StartsWithNoCase(rows[i].Name, p))) return int64_t(i);
  }
  return -1;
}

int64_t GetSelectedPaths(const FmPanel& p, std::vector<std::string>& paths, std::string* cursorName) {
  paths.clear();
  if (cursorName) cursorName->clear();
  if (!p.View) return 0;
  const FmPanelView& v = *p.View;
  std::string prefix = p.Path;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  auto pathOf = [&](const FmEntry& e) { return e.FullPath.empty() ? prefix + e.Name : e.FullPath; };
  auto isParent = [](const FmEntry& e) { return e.IsParent || e.Name == ".."; };
  if (CountMarks(v.Marks) > 0) {
    for (size_t i = 0; i < v.Entries.size(); ++i)
      if (IsMarked(v.Marks, int64_t(i)) && !isParent(v.Entries[i])) paths.push_back(pathOf(v.Entries[i]));
    return int64_t(paths.size());
  }
  FmEntry e;
  if (!FilePanelEntryAt(v, v.CursorIndex, &e)) return 0;
  if (cursorName) *cursorName = e.Name;
  if (!isParent(e)) paths.push_back(pathOf(e));
  return int64_t(paths.size());
}

std::string DriveEntryRoot(std::string_view entry) {
  const size_t bracket = entry.rfind(" [");
  return std::string(bracket == std::string_view::npos ? entry : entry.substr(0, bracket));
}

int64_t SelectedDriveEntry(const std::vector<std::string>& entries, std::string_view path, bool ftp,
                           std::string_view profileName) {
  if (ftp) {
    const std::string wanted = profileName.empty() ? std::string("FTP\u2026") : "FTP: " + std::string(profileName);
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i] == wanted) return int64_t(i) + 1;
    return 0;
  }
  int64_t best = 0;
  size_t bestLength = 0;
  const std::string folder = PanelFolderPath(path);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (StartsNoCase(entries[i], "FTP")) continue;
    const std::string root = PanelFolderPath(DriveEntryRoot(entries[i]));
    if (root.size() > bestLength && folder.compare(0, root.size(), root) == 0) {
      best = int64_t(i);
      bestLength = root.size();
    }
  }
  return best;
}

std::u16string PanelInfoText(const FmPanel& p, bool* accent) {
  if (accent) *accent = false;
  if (p.MaskEditing || p.FilterEditing) return {};
  // The ".." row is a way up, not an item of the folder: an empty folder has 0 items.
  size_t count = p.Visible.size();
  for (const FmEntry& e : p.Visible)
    if (e.IsParent) --count;
  const std::u16string n = Utf8ToUtf16(std::to_string(count)) + (count == 1 ? u" item" : u" items");
  if (!p.QuickSearch.empty()) {
    if (accent) *accent = true;
    return u"Search: " + p.QuickSearch;
  }
  if (p.SearchMode) {
    if (accent) *accent = true;
    return u"Search Results: " + n + u" (Esc/Backspace to return)";
  }
  if (!p.Mask.empty()) return u"Mask: " + Utf8ToUtf16(p.Mask);
  return n;
}
