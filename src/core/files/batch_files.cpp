// The batch conversion's file list; see batch_files.h.
#include "core/files/batch_files.h"

#include "core/work/background_op.h"
#include "core/files/search/find_files_task.h"
#include "core/files/folder_walk.h"
#include "core/files/path_masks.h"
#include "core/text/text_utf.h"

namespace {

// Builds the list of files a batch conversion will work on. PrepareBatchFileList parses the masks
// and sets the base folder first, because the exclude callbacks that CollectBatchFiles hands to
// the folder walk read both through the options pointer. Cancellation goes by the token: once it
// is no longer the current one, the walk is told to stop and no list is stored.
bool Cancelled(int64_t token) { return !IsBackgroundOpStillCurrent(kOpBatchConvert, token); }

}  // namespace

void ParseBatchFileMasks(BatchConvertOptions& options) {
  ParseFileMaskText(options.maskText, options.includes, options.excludeMasks, options.excludeDirs);
}

std::u16string RelativePathUnderRoot(const BatchConvertOptions* options, std::u16string_view path) {
  if (!options) return {};
  std::u16string rel = NormalizePathSeparators(path);
  const std::u16string& root = options->baseFolder;
  // The root ends in "/" when PrepareBatchFileList has set it, so root "/a/b/" turns
  // "/a/b/sub/x.txt" into "sub/x.txt" but leaves "/a/bc/x.txt" whole.
  if (!root.empty() && rel.compare(0, root.size(), root) == 0) rel.erase(0, root.size());
  return rel;
}

int MatchesBatchFileExcludeMask(const BatchConvertOptions* options, std::u16string_view name,
                                std::u16string_view relativePath) {
  return options ? AnyPathMaskMatches(options->excludeMasks, name, relativePath) : 0;
}

int MatchesFolderExcludeMask(const BatchConvertOptions* options, std::u16string_view name,
                             std::u16string_view relativePath) {
  return options ? AnyPathMaskMatches(options->excludeDirs, name, relativePath) : 0;
}

int CollectBatchFiles(const std::string& folder, BatchConvertOptions* options, int64_t token,
                      std::vector<std::string>& list, std::unordered_set<std::string>& seen) {
  if (!options || Cancelled(token)) return 0;
  FolderWalkRules rules;
  rules.includes = options->includes;
  rules.recursive = options->recursive != 0;
  rules.fileExcluded = [options](std::u16string_view name, const std::string& full) {
    return MatchesBatchFileExcludeMask(options, name, RelativePathUnderRoot(options, Utf8ToUtf16(full))) != 0;
  };
  rules.folderExcluded = [options](std::u16string_view name, const std::string& full) {
    return MatchesFolderExcludeMask(options, name, RelativePathUnderRoot(options, Utf8ToUtf16(full))) != 0;
  };
  rules.stopped = [token] { return Cancelled(token); };
  return WalkFolderForFiles(folder, rules, list, seen);
}

int64_t PrepareBatchFileList(BatchConvertOptions* options, int64_t token) {
  if (!options || Cancelled(token)) return -1;
  // A list the options already carry is used as it stands, without a walk. An empty first entry
  // counts as no list.
  if (!options->files.empty() && !options->files[0].empty()) return int64_t(options->files.size());
  ParseBatchFileMasks(*options);
  options->baseFolder = NormalizePathSeparators(options->folder);
  if (options->baseFolder.empty() || options->baseFolder.back() != u'/') options->baseFolder.push_back(u'/');
  std::vector<std::string> list;
  std::unordered_set<std::string> seen;
  seen.reserve(512);
  // A walk that was stopped leaves options->files untouched, and its partial list is dropped.
  if (!CollectBatchFiles(Utf16ToUtf8(options->folder), options, token, list, seen)) return -1;
  if (list.empty()) {
    // One empty entry records that nothing was found; the count returned is still 0, and a later
    // call walks again.
    options->files.assign(1, std::string());
    return 0;
  }
  options->files = std::move(list);
  return int64_t(options->files.size());
}
