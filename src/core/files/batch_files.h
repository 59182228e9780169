// The file list of a batch encoding conversion: the options' folder walked with its masks, or
// the files the options already carry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/files/file_reencode.h"

// The mask text into includes and file/folder excludes ("*.*" when empty; "," or ";" between
// masks; "!" excludes; a trailing "/" makes a folder exclude).
void ParseBatchFileMasks(BatchConvertOptions& options);
// The path in comparison form, relative to the options' base folder when under it.
std::u16string RelativePathUnderRoot(const BatchConvertOptions* options, std::u16string_view path);
int MatchesBatchFileExcludeMask(const BatchConvertOptions* options, std::u16string_view name,
                                std::u16string_view relativePath);
int MatchesFolderExcludeMask(const BatchConvertOptions* options, std::u16string_view name,
                             std::u16string_view relativePath);
// 1 when the walk finished, 0 when it was cancelled (token no longer current) or has no options.
int CollectBatchFiles(const std::string& folder, BatchConvertOptions* options, int64_t token,
                      std::vector<std::string>& list, std::unordered_set<std::string>& seen);
// The number of files to convert, or -1 when cancelled; fills options.files.
int64_t PrepareBatchFileList(BatchConvertOptions* options, int64_t token);
