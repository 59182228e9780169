// Reading recipe headers and listing the recipe folders; see recipe_list.h.
#include "scripting/recipes/recipe_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string_view>

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "scripting/recipes/recipe_folders.h"

namespace {

// A header line is at most this long; the rest of a longer line is skipped unread.
constexpr size_t kMaxHeaderLineBytes = 64 * 1024;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == u'\r' || text.back() == u'\n')) text.remove_suffix(1);
  return text;
}

// Reads lines from a descriptor in blocks; a line longer than the cap is cut.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  bool Next(std::string* line) {
    line->clear();
    bool any = false;
    while (true) {
      if (pos_ == len_) {
        const ssize_t n = ::read(fd_, buf_.data(), buf_.size());
        if (n <= 0) return any;
        pos_ = 0;
        len_ = size_t(n);
      }
      any = true;
      const char c = buf_[pos_++];
      if (c == '\n') return true;
      if (line->size() < kMaxHeaderLineBytes) line->push_back(c);
    }
  }

 private:
  int fd_;
  std::array<char, 8192> buf_{};
  size_t pos_ = 0, len_ = 0;
};

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ApplyTags(std::u16string_view line, RecipeInfo* info) {
  struct Tag {
    std::u16string_view name;
    std::u16string RecipeInfo::*field;
  };
  static const Tag kTags[] = {{u"@recipe ", &RecipeInfo::title},
                              {u"@name ", &RecipeInfo::title},
                              {u"@description ", &RecipeInfo::description},
                              {u"@author ", &RecipeInfo::author},
                              {u"@version ", &RecipeInfo::version}};
  for (const Tag& tag : kTags)
    if (line.substr(0, tag.name.size()) == tag.name) {
      info->*tag.field = std::u16string(Trimmed(line.substr(tag.name.size())));
      return;
    }
}

}  // namespace

int IsRecipeFileName(const std::string& name) {
  const std::string lower = AsciiLowerBytes(name);
  if (lower.find(".recipe.js") != std::string::npos) return 1;
  const size_t dot = lower.rfind('.');
  if (dot == std::string::npos) return 0;
  const std::string extension = lower.substr(dot + 1);
  return extension == "js" || extension == "qvrecipe" ? 1 : 0;
}

int ParseRecipeHeader(const std::string& path, RecipeInfo* info) {
  if (!info) return 0;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return 0;
  const std::string name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  *info = RecipeInfo{};
  info->path = Utf8ToUtf16(path);
  info->fileName = Utf8ToUtf16(name);
  info->title = Utf8ToUtf16(dot == std::string::npos ? name : name.substr(0, dot));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  LineReader reader(fd);
  std::string raw;
  for (int n = 0; n < kRecipeHeaderLines && reader.Next(&raw); ++n) {
    const std::u16string text = Utf8ToUtf16(raw);
    std::u16string_view line = Trimmed(text);
    if (line.substr(0, 2) == u"*/") break;
    while (!line.empty() && (line.front() == u'*' || line.front() == u'/' || IsBlank(line.front())))
      line = Trimmed(line.substr(1));
    ApplyTags(line, info);
  }
  ::close(fd);
  return 1;
}

int ScanRecipeFolder(const std::string& folder, const std::u16string& scope, std::vector<RecipeInfo>* list) {
  if (!list || !IsRecipeFolder(folder)) return 0;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int kept = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (!IsRecipeFileName(name)) continue;
    const std::string path = folder + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    RecipeInfo info;
    if (!ParseRecipeHeader(path, &info)) continue;
    info.scope = scope;
    list->push_back(std::move(info));
    ++kept;
  }
  ::closedir(dir);
  return kept;
}

int ListRecipes(std::vector<RecipeInfo>* list) {
  if (!list) return 0;
  list->clear();
  const std::string project = GetRecipesFolder();
  const std::string user = GetRecipesUserFolder();
  const std::string bundled = GetBundledRecipesFolder();
  const std::string projectKey = NormalizedFolder(project);
  const std::string userKey = NormalizedFolder(user);
  const std::string bundledKey = NormalizedFolder(bundled);
  ScanRecipeFolder(project, u"Project", list);
  if (userKey != projectKey) ScanRecipeFolder(user, u"Global", list);
  if (bundledKey != projectKey && bundledKey != userKey) ScanRecipeFolder(bundled, u"Bundled", list);
  return int(list->size());
}
