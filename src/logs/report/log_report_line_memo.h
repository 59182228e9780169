// The level and template key of lines seen lately, so that a line shaped like one of them gets
// both without the level scan and the key's pass.
//
// Two ASCII lines of one length that hold digits at the same places and the same bytes everywhere
// else have the same level and the same template key:
//   - the level words are letters, so both lines hold the same words at the same places;
//   - their timestamp prefixes end at the same place (digits belong to the prefix's characters,
//     every other byte is the same), so do their level words and their messages, and a key
//     depends on the message's bytes only through where its digits are and what its other bytes
//     are (see LogTemplateKeyOfLine).
// A log repeats a few such shapes over and over, its numbers changing in place, so one compare of
// the line with the line kept in its slot stands for both passes.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/text/timestamps/log_timestamps.h"

class LogReportLineMemo {
 public:
  LogReportLineMemo();  // on the processor's road
  // `blocks`: compares 32 bytes a step (the processor must have AVX2), else byte by byte.
  explicit LogReportLineMemo(bool blocks);
  ~LogReportLineMemo();
  LogReportLineMemo(const LogReportLineMemo&) = delete;
  LogReportLineMemo& operator=(const LogReportLineMemo&) = delete;

  // What is known of a line shaped like a kept one: its level flag (ClassifyLogLevelBytes), what
  // its timestamp's reader learned of it, and, when `keyed`, its template key
  // (LogTemplateKeyOfLine).
  struct Known {
    int64_t flag = 0;
    TimestampShape stamp;
    bool keyed = false;
    std::string_view key;  // valid until the next Keep
    uint32_t tag = 0;      // what the caller kept with the key
  };
  // Whether a line shaped like `line` is kept (its bytes padded as LogTemplateKeyOfLine's with
  // `padded` set), with what is known of it.
  bool Find(std::string_view line, Known* known) const;
  // Keeps what is known of `line` (its key when `keyed`). A line too long to keep, or not ASCII,
  // only empties its slot; so does a key too long to keep.
  void Keep(std::string_view line, const Known& known);

 private:
  struct Slot;
  const Slot* FindBlocks(std::string_view line) const;
  std::unique_ptr<Slot[]> slots_;
  bool blocks_ = false;  // the processor's 32-byte road
};
