// The keys of lines seen lately, so that a line shaped like one of them gets its template key
// without building it.
//
// Two ASCII lines of one length that hold digits at the same places and the same bytes everywhere
// else have the same template key: their timestamp prefixes end at the same place (digits belong
// to the prefix's characters, every other byte is the same), so do their level words and their
// messages, and a key depends on the message's bytes only through where its digits are and what
// its other bytes are (see LogTemplateKeyOfLine). A log repeats a few such shapes over and over,
// its numbers changing in place, so one compare of the line with the line kept for its length and
// level stands for the prefix scan, the level word and the key's pass.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class LogTemplateLineMemo {
 public:
  LogTemplateLineMemo();
  ~LogTemplateLineMemo();
  LogTemplateLineMemo(const LogTemplateLineMemo&) = delete;
  LogTemplateLineMemo& operator=(const LogTemplateLineMemo&) = delete;

  // The key kept for a line shaped like `line` (its bytes padded as LogTemplateKeyOfLine's with
  // `padded` set) under `level` (any number the caller derives from the line's bytes, which
  // spreads the lines over the slots), or false.
  bool Find(std::string_view line, int level, std::string_view* key) const;
  // Keeps `key` as the key of `line` under `level` (nothing for a line or key too long to keep,
  // or a line that is not ASCII).
  void Keep(std::string_view line, int level, std::string_view key);

 private:
  struct Slot;
  std::unique_ptr<Slot[]> slots_;
  bool blocks_ = false;  // the processor's 32-byte compare road
};
