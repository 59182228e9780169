// Message templates of log lines, and the table the log analysis counts them in.
//
// A template is what stays of a line's message when its timestamp prefix, its level word and
// every number are taken out (LogReport_MessageBody in log_report.h gives the rules); lines that
// differ only in numbers share one. The table keeps its templates in the order they were first
// seen and takes no new line once it holds kLogTemplateCap of them (not even for a template it
// already holds), which bounds its memory on logs whose every line is different.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kLogTemplateCap = 5000;

// Where a line's template is built: an ASCII message's in `text` (room for the cut, the last
// "<N>" past it and one block's store), any other in `other`; a key (below) in `key` or, made
// from a template, in `otherKey`.
struct LogTemplateBuffer {
  char text[100 + 3 + 16];
  std::string other;
  char key[100 + 32 + 8];  // up to the template's length, then a block's stores
  std::string otherKey;
};

// Bytes a reader keeps readable past the end of every line it hands to LogTemplateOfLine with
// `padded` set (its buffer goes on, or is padded).
inline constexpr size_t kLogTemplateLinePadding = 32;

// The template of a line's UTF-8 bytes, as UTF-8 (empty: the empty template), in `buffer`. ASCII
// messages are worked on in place; any other message goes through LogReport_MessageBody. With
// `padded` the line's last bytes are read in one load (see kLogTemplateLinePadding).
std::string_view LogTemplateOfLine(std::string_view line, LogTemplateBuffer& buffer, bool padded);
// The same copied into `out`.
void LogTemplateOfBytes(std::string_view line, std::string& out);

// The key a table counts a line's template under: the template with each "<N>" that stands for a
// run of digits as the one byte kLogTemplateNumber, which no UTF-8 text holds. An ASCII message is
// turned into its key in one pass, 16 bytes a step, without writing its "<N>"s out or stepping
// from one digit run to the next; two lines have the same key exactly when they have the same
// template. LogTemplateKeyText gives the template back.
inline constexpr char kLogTemplateNumber = '\xFF';
std::string_view LogTemplateKeyOfLine(std::string_view line, LogTemplateBuffer& buffer, bool padded);
std::string LogTemplateKeyText(std::string_view key);

// The table of templates by their keys (LogTemplateKeyOfLine). Compact, since every scanning thread
// holds one: the keys one after the other in blocks that never move (no copy of the keys seen so
// far when they grow), an entry of 24 bytes per template and an open-addressed table of entry
// numbers, both sized once for the cap.
struct LogTemplateTable {
  struct Entry {
    const char* text = nullptr;  // in one of the blocks
    uint32_t length = 0;
    uint32_t hash = 0;
    int64_t count = 0;
  };
  std::vector<Entry> entries;  // first seen first

  LogTemplateTable() = default;
  LogTemplateTable(LogTemplateTable&&) = default;
  LogTemplateTable& operator=(LogTemplateTable&&) = default;
  LogTemplateTable(const LogTemplateTable&) = delete;  // entries point into the blocks
  LogTemplateTable& operator=(const LogTemplateTable&) = delete;

  bool Closed() const { return entries.size() >= kLogTemplateCap; }
  size_t Size() const { return entries.size(); }
  static std::string_view Text(const Entry& e) { return {e.text, e.length}; }
  // Counts one line's template key (an empty one is not counted). Nothing once Closed(). Answers
  // the entry counted, kNoEntry when none.
  static constexpr uint32_t kNoEntry = ~uint32_t(0);
  uint32_t Count(std::string_view text);
  // Counts one more line under an entry Count answered (kNoEntry: none).
  void CountEntry(uint32_t entry) {
    if (entry != kNoEntry) ++entries[entry].count;
  }
  // Adds `n` to a template, appending it when new (no cap: the caller checked); answers its entry
  // number.
  size_t Add(std::string_view text, int64_t n);
  bool Holds(std::string_view text) const { return Find(text, HashOf(text)) != nullptr; }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t blockUsed_ = 0, blockSize_ = 0;  // of the last block
  std::vector<uint32_t> slots_;  // entry number + 1, 0 empty; a power of two, at most half full
  // The entry (number + 1, 0 none) a line of each key length was last counted under: a log takes
  // turns between a few templates, so a line's key mostly equals it and needs no hash.
  static constexpr size_t kRecentLengths = 128;
  std::array<uint32_t, kRecentLengths> recent_{};

  static uint32_t HashOf(std::string_view text);
  const Entry* Find(std::string_view text, uint32_t hash) const;
  const char* Keep(std::string_view text);
  void Grow();
};
