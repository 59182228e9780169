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
  using Entry = std::pair<const std::string, int64_t>;  // template, count
  std::unordered_map<std::string, int64_t> counts;      // nodes stay put, so `order` may point at them
  std::vector<Entry*> order;                            // first seen first

  bool Closed() const { return order.size() >= kLogTemplateCap; }
  size_t Size() const { return order.size(); }
  // Counts one line's template (an empty template is not counted). Nothing once Closed().
  void Count(const std::string& text);
  // Adds `n` to a template, appending it when new (no cap: the caller checked).
  void Add(const std::string& text, int64_t n);
  bool Holds(const std::string& text) const { return counts.count(text) != 0; }
};
