// The line streamer that rewrites a file through one compiled regular-expression replacement:
// Replace in Files and the streaming replace of one large file both run on it.
//
// The file is read once from front to back through a buffer of a few MiB (a piece of whole lines
// at a time; it grows only to hold one longer line), never loaded or mapped whole, after a first
// pass that detects its encoding as a read detects it (byte-order mark, else well-formed UTF-8,
// else ANSI). Lines that do not change are copied byte for byte with their own breaks (CR LF, LF,
// a lone CR, which ends a line as in the editor, a final break or none, UTF-16 in its own byte
// order), so an output without a change is a byte copy. A changed line is written in the file's
// encoding with its original break; a line the encoding cannot hold stops the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/os/files/file_replace.h"

enum class LineReplaceError { None, Unreadable, Match, Encode, Write, LineTooLong };

struct LineReplaceRun {
  int64_t regexHandle = 0;
  std::u16string_view replacement;       // extended substitution syntax, all matches
  Platform_Files::PendingReplacement* out = nullptr;  // null: a dry run that only counts
  const int32_t* cancel = nullptr;       // non-zero stops the run before the next line
  int64_t maxLineBytes = int64_t(256) << 20;
  // The input read at a time (tests make it small to put lines across its edges).
  int64_t windowBytes = int64_t(4) << 20;
  // The literal every match contains (RegexRequiredLiteral of the pattern), or empty. In UTF-8
  // and ANSI files it is looked for in the bytes first, and the lines before a hit are copied
  // through without being decoded or matched.
  std::u16string requiredLiteral;
  bool literalCaseless = false;
  // Set when the pattern is this plain text (UTF-8, no line break) and the replacement is
  // `plainTo`, taken as it is: in a UTF-8 file every hit is then replaced in the bytes, the line
  // never decoded. `requiredLiteral` must be the same text, matched with case; a run that asks
  // for `changedLine` goes through the expression.
  std::string plainFrom, plainTo;
  // After every line: the read position, the file size and the lines changed so far.
  std::function<void(int64_t position, int64_t size, int64_t changed)> progress;
  // Each changed line: its 1-based number, the text before and after.
  std::function<void(int64_t lineNumber, const std::u16string& before, const std::u16string& after)> changedLine;
};

struct LineReplaceStats {
  int64_t linesRead = 0;
  int64_t linesChanged = 0;
  int64_t replacements = 0;  // matches replaced on the changed lines (a line may hold several)
  int64_t position = 0;  // bytes consumed, the byte-order mark included
  int64_t size = 0;      // of the input
  bool canceled = false;
  LineReplaceError error = LineReplaceError::None;
  int64_t errorLine = 0;     // for LineTooLong and Encode
  std::u16string errorText;  // for Match: the expression's own reason
};

// Streams the file at `path` through the run; false when it cannot be opened (nothing written).
bool StreamReplaceLines(const std::string& path, const LineReplaceRun& run, LineReplaceStats& stats);
