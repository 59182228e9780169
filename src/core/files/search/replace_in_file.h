// The per-file step of Replace in Files: one file streamed line by line through a compiled
// regular-expression replacement into a temp file beside it, a ".bak" of the old content, and
// the safe swap, or only counting in a dry run.
//
// The file's encoding is detected as a read detects it (byte-order mark, else well-formed UTF-8,
// else ANSI), and the file is read through a mapping, never loaded whole. Lines that do not
// change are copied byte for byte with their own line breaks, so mixed line endings, a final
// line break and bytes that the encoding does not define all stay as they were; a changed line
// is written in the file's encoding with its original break. A file without a change is not
// touched at all (no temp, no ".bak", same modification time).
//
// A file is held open with a shared lock (F_OFD_SETLK) while it is rewritten; a conflicting lock
// of another program gives "ERROR_LOCKED". A file with a NUL in its first 64 KiB and no
// byte-order mark is binary and left alone: "UNCHANGED" with "Binary file skipped". The backup
// rotates as a save's does: an existing ".bak" becomes ".bak.prev".
//
// Codes beyond the basic seven: "ERROR_BACKUP" (no ".bak" could be made: the file is left
// alone), "ERROR_ENCODE" (a replaced line cannot be written in the file's encoding),
// "ERROR_MATCH" (the expression stopped with an error, e.g. its match limit). None of them
// changes the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReplacePreviewLine {
  int64_t lineNumber = 0;  // 1-based
  std::u16string before;   // trimmed, at most 80 characters
  std::u16string after;
};

struct ReplaceFileResult {
  std::string path;
  int64_t linesChanged = 0;
  int64_t replacements = 0;  // matches replaced; a changed line may hold several
  std::string code;
  std::u16string message;
  std::vector<ReplacePreviewLine> preview;  // at most 3
};

struct ReplaceInFilesTotals {
  int64_t filesChanged = 0;
  int64_t filesUnchanged = 0;
  int64_t filesFailed = 0;
  int64_t totalLinesChanged = 0;
  int64_t totalReplacements = 0;
  std::vector<std::string> rewrittenFiles;  // what RestoreBackups can roll back
};

void ReplaceInFileAtomic(const std::string& path, std::u16string_view replacement, bool dryRun, int64_t regexHandle,
                         ReplaceFileResult& result, ReplaceInFilesTotals& totals);
