// Path helpers of the operation engine; see fm_paths.h.
#include "filemanager/ops/fm_paths.h"

#include <cerrno>
#include <sys/stat.h>

#include "core/files/file_copy.h"
#include "core/text/ascii_text.h"
#include "core/files/path_identity.h"
#include "platform/os/folders.h"

// Gives the operation engine one way to spell paths and one way to record outcomes.
// FM_NormalizePath splits FTP URLs from local paths, and the name and folder helpers cut the text
// at its last "/" without asking the file system. The recording helpers write into the FmResult of
// the run: item entries pile up, while Status and Message follow a precedence in which a cancel
// outranks a failure. Their int answers let a caller record and return in one statement.
const char kFmCancelledByUser[] = "Operation cancelled by user";

namespace {

// The length of "scheme://host" of a URL (where its path begins).
size_t UrlPathStart(std::string_view url) {
  const size_t scheme = url.find("://");
  const size_t slash = url.find('/', scheme + 3);
  return slash == std::string_view::npos ? url.size() : slash;
}

}  // namespace

int FM_IsFtpUrl(std::string_view path) {
  return AsciiStartsWithIgnoreCase(path, "ftp://") || AsciiStartsWithIgnoreCase(path, "ftps://") ? 1 : 0;
}

int FM_IsRemoteFs(const FtpSession* fs) { return fs ? 1 : 0; }

std::string FM_NormalizePath(std::string_view path) {
  if (path.empty()) return {};
  if (FM_IsFtpUrl(path)) {
    std::string p(path);
    const size_t host = UrlPathStart(p);
    while (p.size() > host && p.back() == '/') p.pop_back();
    return p;
  }
  return Document_Core::LexicalAbsolutePath(path);
}

std::string FM_LongPath(std::string_view path) { return std::string(path); }

std::string FM_StripTrailingSeparators(std::string_view path) {
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string FM_JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

std::string FM_JournalDir() { return Platform_Folders::DataDir() + "/fm_journal/"; }

void FM_EnsureLocalFolder(std::string_view path) {
  const std::string p = FM_NormalizePath(path);
  if (!p.empty()) Platform_Folders::MakeDirectories(p, 0777);
}

int FM_SetError(FmResult* result, const std::string& message) {
  if (result) {
    result->Status = kFmRefused;
    result->Message = message;
  }
  return 0;
}

// "/a/b/" gives "b"; "/" gives "", so callers that show a name need a fallback.
std::string FmNameOf(std::string_view path) {
  std::string p = FM_StripTrailingSeparators(path);
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string FmFolderOf(std::string_view path) {
  std::string p = FM_StripTrailingSeparators(path);
  const size_t slash = p.rfind('/');
  // A bare name lies in the current folder. The next line keeps "/" for "/a", where cutting before
  // the slash would leave an empty string.
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

std::string FmFailureText(std::string_view step, int error) {
  return std::string(step) + " failed: " + Document_Core::SystemErrorText(error) + " (errno " +
         std::to_string(error) + ")";
}

void FmAddItem(FmResult* result, const std::string& src, const std::string& dst, bool ok, int32_t code,
               const std::string& message) {
  if (!result) return;
  FmItemResult item;
  item.Src = src;
  item.Dst = dst;
  item.Ok = ok;
  item.Code = code;
  item.Message = message;
  result->Items.push_back(std::move(item));
}

// Needs a non-null ctx->Result, although FmAddItem itself accepts null.
int FmFailItem(FmRunContext* ctx, const std::string& src, const std::string& dst, int32_t code,
               const std::string& message, int64_t status) {
  FmAddItem(ctx->Result, src, dst, false, code, message);
  if (status == kFmCancelled) {
    ctx->Result->Status = kFmCancelled;
    ctx->Result->Message = kFmCancelledByUser;
  } else {
    // A later failure neither hides a recorded cancel nor replaces the first failure's message.
    if (ctx->Result->Status != kFmCancelled) ctx->Result->Status = status;
    if (ctx->Result->Message.empty()) ctx->Result->Message = message;
  }
  return 0;
}

// Leaves Status and Message alone and answers 1, so a walk does not take the entry for a failure
// that ends it.
int FmNotCopied(FmRunContext* ctx, const std::string& src, const std::string& dst, int32_t code,
                const std::string& message) {
  ctx->Result->SkippedLinks.push_back(src);
  FmAddItem(ctx->Result, src, dst, false, code, message);
  return 1;
}

void FmCancelRun(FmRunContext* ctx) {
  ctx->Cancel = true;
  ctx->AbortCopy = 1;
  ctx->Result->Status = kFmCancelled;
  ctx->Result->Message = kFmCancelledByUser;
}

std::string FmConflictRenamedTarget(const FmRunContext* ctx, const std::string& dst) {
  const std::string name = ctx && ctx->Op && ctx->Op->ConflictNameCallback ? ctx->Op->ConflictNameCallback() : "";
  if (name.empty() || name == "." || name == "..") return "";
  for (char c : name)
    if (c == '/' || c == '\0' || c == '\r' || c == '\n') return "";
  const std::string folder = FM_StripTrailingSeparators(dst);
  // "/a/b.txt" with the answer "c.txt" gives "/a/c.txt". Without any "/", rfind answers npos, and
  // npos + 1 wraps to 0, which leaves the name alone.
  return folder.substr(0, folder.rfind('/') + 1) + name;
}
