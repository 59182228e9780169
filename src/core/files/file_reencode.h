// Converting one file on disk to another encoding and line-ending style, never leaving it half
// written: the converted bytes go to a temp file beside it (O_EXCL), are flushed, a ".bak" copy
// of the old file is made, and the temp takes the file's place atomically. A source with
// encoding errors and a target that cannot hold every character are refused unless lossy
// conversion is allowed; a file that would not change is left alone. A file that fails is left
// exactly as it was.
//
// Target encoding 0 ("Keep Unchanged") keeps the source's encoding. A backup that cannot be made
// aborts the conversion ("FAILED_BACKUP"): the old version must exist before the file changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/encodings/text_encodings.h"

struct BatchConvertOptions {
  int64_t token = 0;
  TextEncodingId sourceEncoding = 0;      // 0 = detect
  LineEndingChoice sourceLineEnding = 0;  // 0 = detect from the text
  TextEncodingId targetEncoding = 0;      // 0 = keep the source's
  LineEndingChoice targetLineEnding = 0;  // 0 = keep the source's
  int64_t allowLossy = 0;
  int64_t dryRun = 0;
  std::u16string folder;
  std::u16string maskText;
  int64_t recursive = 0;
  std::u16string baseFolder;
  std::vector<std::u16string> includes, excludeMasks, excludeDirs;
  std::vector<std::string> files;
};

struct BatchConvertFileResult {
  std::string path;
  TextEncodingId sourceEncoding = 0;  // the encoding the source was read with
  TextEncodingId targetEncoding = 0;
  LineEndingChoice targetLineEnding = 0;
  std::string status;
  std::u16string warnings;
  std::u16string error;
  int64_t convertedSize = 0;
  int64_t lostCharsCount = 0;
};

struct BatchConvertTotals {
  int64_t kind = 6;
  int64_t token = 0;
  int64_t dryRun = 0;
  int64_t scanned = 0, converted = 0, unchanged = 0, failed = 0;
  int64_t elapsedMs = 0;
  std::vector<BatchConvertFileResult> results;
  std::vector<std::string> replacedPaths;
};

// Bytes in, bytes out. 1 for a code beginning "OK" or "UNCHANGED", 0 for "FAILED_...".
// Any out argument may be null. *usedSourceEncoding receives the detected or given encoding.
int ReencodeFile(const unsigned char* bytes, int64_t count, TextEncodingId sourceEncoding,
                 TextEncodingId targetEncoding, LineEndingChoice sourceLineEnding, LineEndingChoice targetLineEnding,
                 int64_t allowLossy, std::string* converted, std::string* status, std::u16string* warnings,
                 int64_t* substituted, TextEncodingId* usedSourceEncoding = nullptr);

// The file step: the outcome is in `result` (appended by the caller) and the totals.
void ConvertFileAtomic(const std::string& path, const BatchConvertOptions& options, BatchConvertFileResult& result,
                       BatchConvertTotals& totals);
