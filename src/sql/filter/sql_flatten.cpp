// Flattening multi-line SQL; see sql_flatten.h.
#include "sql/filter/sql_flatten.h"

#include <vector>

namespace {

using View = std::u16string_view;

View TrimSpaces(View t) {
  while (!t.empty() && t.front() == u' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == u' ') t.remove_suffix(1);
  return t;
}

// The scan's state at a line's end goes on into the next line: the lines become one, so a string
// or block comment left open runs on into it.
struct ScanState {
  bool single = false, dbl = false;
  int blockDepth = 0;
};

// Where a "--" comment starts in the line, or npos.
size_t LineCommentStart(View line, ScanState& state) {
  bool& single = state.single;
  bool& dbl = state.dbl;
  int& blockDepth = state.blockDepth;
  for (size_t i = 0; i < line.size(); ++i) {
    const char16_t c = line[i], next = i + 1 < line.size() ? line[i + 1] : u'\0';
    if (blockDepth > 0) {
      if (c == u'/' && next == u'*') ++blockDepth, ++i;
      else if (c == u'*' && next == u'/') --blockDepth, ++i;
    } else if (single) {
      if (c == u'\'') single = false;
    } else if (dbl) {
      if (c == u'"') dbl = false;
    } else if (c == u'\'') {
      single = true;
    } else if (c == u'"') {
      dbl = true;
    } else if (c == u'/' && next == u'*') {
      blockDepth = 1, ++i;
    } else if (c == u'-' && next == u'-') {
      return i;
    }
  }
  return View::npos;
}

// The comment's text with every "*/" and "/*" split by a space.
std::u16string DefusedComment(View text) {
  std::u16string out;
  out.reserve(text.size() + 4);
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    const char16_t next = i + 1 < text.size() ? text[i + 1] : u'\0';
    if ((text[i] == u'*' && next == u'/') || (text[i] == u'/' && next == u'*')) out += u' ';
  }
  return out;
}

}  // namespace

std::u16string FlattenSqlQueryText(std::u16string_view input) {
  std::u16string text;
  text.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    if (input[i] != u'\r') {
      text += input[i];
    } else {
      text += u'\n';
      if (i + 1 < input.size() && input[i + 1] == u'\n') ++i;
    }
  }
  std::u16string result;
  ScanState state;
  for (size_t from = 0; from <= text.size();) {
    size_t lf = text.find(u'\n', from);
    if (lf == std::u16string::npos) lf = text.size();
    const View raw = View(text).substr(from, lf - from);
    from = lf + 1;
    if (TrimSpaces(raw).empty()) continue;
    std::u16string line(raw);
    const size_t comment = LineCommentStart(raw, state);
    if (comment != View::npos) {
      View code = raw.substr(0, comment);
      while (!code.empty() && code.back() == u' ') code.remove_suffix(1);
      const View note = TrimSpaces(raw.substr(comment + 2));
      line.assign(code);
      if (!note.empty()) line += u" /* " + DefusedComment(note) + u" */";
    }
    const View kept = TrimSpaces(line);
    if (kept.empty()) continue;
    if (!result.empty()) result += u' ';
    result += kept;
  }
  return result;
}
