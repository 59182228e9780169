// Where a plain find text can stand in a read-only session, found without decoding every line.
//
// The line search of read-only sessions (search/editor/filter/find_in_lines.h) compares the find text with the
// text of each displayed line. On a big document that would decode every line; instead it asks
// this module for the next (or last) place where the text occurs in the document itself, and
// compares only on that place's line. A line without an occurrence cannot hold a line match: a
// line match of a text without line breaks is an occurrence of the same units (lower-cased
// alike when case is ignored). The whole-word test is left to the line comparison. A regular
// expression is found the same way through the literal that every one of its matches contains
// (core/text/regex/regex_literal.h), when it has one; in a mapped file without one, through its
// multi-line form in the 8-bit build run over blocks of whole lines (core/text/regex/regex_bytes.h),
// which finds nothing in a block where no line matches. Blocks that hold a CR or bytes that are
// not UTF-8 are handed over line by line instead.
//
// The document of a mapped large file is searched in the mapping's bytes (core/text/byte_literal.h,
// guarded reads); a piece table through the document core's plain search (its byte road and find
// cache included). Positions are the session's own: bytes from the text start in a mapped file,
// UTF-16 units in a piece table. Usable only where the displayed lines are the document's lines
// (not in the side-by-side diff view). GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct EditorSession;
struct ByteLiteral;
class ByteRegex;

class LineCandidates {
 public:
  LineCandidates();
  ~LineCandidates();
  LineCandidates(const LineCandidates&) = delete;
  LineCandidates& operator=(const LineCandidates&) = delete;

  // False when the session's lines must be searched one by one (nothing to prepare).
  bool Prepare(EditorSession* session, const std::u16string& needle, int matchCase);
  // For a regular expression: the places of the literal every match contains (when it has one
  // of at least two characters).
  bool PrepareRegex(EditorSession* session, const std::u16string& pattern, int matchCase);
  // The first occurrence that starts in [from, to), or -1. `from` is a line start.
  int64_t Next(int64_t from, int64_t to);
  // The last occurrence that starts in [from, to), or -1. `from` and `to` are line starts.
  int64_t Last(int64_t from, int64_t to);

 private:
  EditorSession* session_ = nullptr;
  std::u16string needle_;
  int matchCase_ = 0;
  std::unique_ptr<ByteLiteral> bytes_;  // set for a mapped large file
  std::unique_ptr<ByteRegex> blocks_;   // an expression's block form, for a mapped large file
  // Bytes [lineByLineFrom_, lineByLineTo_): a block whose every line is a candidate.
  int64_t lineByLineFrom_ = -1, lineByLineTo_ = -1;

  void Reset();
  int64_t NextInBlocks(int64_t from, int64_t to);
  // Where the search goes on after a candidate, and where a backward block may begin.
  int64_t After(int64_t hit, int64_t to) const;
  int64_t AlignedBlockStart(int64_t pos, int64_t floor) const;
};
