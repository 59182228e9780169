// Message templates of log lines, and the table the log analysis counts them in.
//
// A template is what stays of a line's message when its timestamp prefix, its level word and
// every number are taken out (LogReport_MessageBody in log_report.h gives the rules); lines that
// differ only in numbers share one. The table keeps its templates in the order they were first
// seen and takes no new line once it holds kLogTemplateCap of them (not even for a template it
// already holds), which bounds its memory on logs whose every line is different.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

inline constexpr size_t kLogTemplateCap = 5000;

// The template of a line's UTF-8 bytes, as UTF-8, in `out` (empty: the empty template). ASCII
// messages are worked on in place; any other message goes through LogReport_MessageBody.
void LogTemplateOfBytes(std::string_view line, std::string& out);

struct LogTemplateTable {
  std::vector<std::pair<std::string, int64_t>> entries;  // template, count; first seen first
  std::unordered_map<std::string, size_t> index;         // template -> position in entries

  bool Closed() const { return entries.size() >= kLogTemplateCap; }
  size_t Size() const { return entries.size(); }
  // Counts one line's template (an empty template is not counted). Nothing once Closed().
  void Count(const std::string& text);
  // Adds `n` to a template, appending it when new (no cap: the caller checked).
  void Add(const std::string& text, int64_t n);
  bool Holds(const std::string& text) const { return index.count(text) != 0; }
};
