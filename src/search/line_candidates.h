// Where a plain find text can stand in a read-only session, found without decoding every line.
//
// The line search of read-only sessions (search/find_in_lines.h) compares the find text with the
// text of each displayed line. On a big document that would decode every line; instead it asks
// this module for the next (or last) place where the text occurs in the document itself, and
// compares only on that place's line. A line without an occurrence cannot hold a line match: a
// line match of a text without line breaks is an occurrence of the same units (lower-cased
// alike when case is ignored). The whole-word test is left to the line comparison. A regular
// expression is found the same way through the literal that every one of its matches contains
// (core/text/regex_literal.h), when it has one.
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
  // The first occurrence that starts in [from, to), or -1.
  int64_t Next(int64_t from, int64_t to);
  // The last occurrence that starts in [from, to), or -1.
  int64_t Last(int64_t from, int64_t to);

 private:
  EditorSession* session_ = nullptr;
  std::u16string needle_;
  int matchCase_ = 0;
  std::unique_ptr<ByteLiteral> bytes_;  // set for a mapped large file
};
