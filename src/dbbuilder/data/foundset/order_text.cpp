// Sort orders written as text (see order_text.h).
#include "dbbuilder/data/foundset/order_text.h"

#include <vector>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool IsWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c >= 0x80;
}

std::vector<std::u16string> TableColumns(sqlite3* db, const std::u16string& table) {
  std::vector<std::u16string> names;
  DbStatement pragma(db, u"PRAGMA table_info(" + QuoteSqlIdent(table) + u");");
  while (pragma.Row()) names.push_back(DbColumnText(pragma.get(), 1));
  return names;
}

// One name at text[i]: quoted (a doubled closing quote stands for itself) or a bare word.
bool ReadName(const std::u16string& text, size_t& i, std::u16string& name) {
  name.clear();
  const char16_t open = text[i];
  const char16_t close = open == u'[' ? u']' : open;
  if (open == u'"' || open == u'`' || open == u'[') {
    for (++i; i < text.size(); ++i) {
      if (text[i] != close) {
        name += text[i];
        continue;
      }
      if (close != u']' && i + 1 < text.size() && text[i + 1] == close) {
        name += close;
        ++i;
        continue;
      }
      ++i;
      return !name.empty();
    }
    return false;
  }
  while (i < text.size() && IsWordChar(text[i])) name += text[i++];
  return !name.empty();
}

// SQLite's names for the rowid; a column of that name hides it.
bool IsRowIdName(const std::u16string& name) {
  return AsciiEqualIgnoreCase(name, u"rowid") || AsciiEqualIgnoreCase(name, u"oid") ||
         AsciiEqualIgnoreCase(name, u"_rowid_");
}

// A WITHOUT ROWID table (or a view) has no rowid to order by.
bool HasRowId(sqlite3* db, const std::u16string& table) {
  return DbStatement(db, u"SELECT rowid FROM " + QuoteSqlIdent(table) + u" LIMIT 0;").ok();
}

}  // namespace

bool ParseFoundSetOrderText(sqlite3* db, const std::u16string& table, const std::u16string& text,
                            std::u16string* normalised) {
  std::u16string out;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  skipBlanks();
  if (i == text.size()) {
    if (normalised) normalised->clear();
    return true;
  }
  const std::vector<std::u16string> columns = TableColumns(db, table);
  for (;;) {
    skipBlanks();
    std::u16string name;
    if (i >= text.size() || !ReadName(text, i, name)) return false;
    const std::u16string* column = nullptr;
    for (const std::u16string& c : columns)
      if (AsciiEqualIgnoreCase(c, name)) column = &c;
    // The rowid itself is a key too (a report ends its order with it), when nothing hides it.
    const bool rowid = !column && IsRowIdName(name) && HasRowId(db, table);
    if (!column && !rowid) return false;
    skipBlanks();
    std::u16string direction = u"ASC";
    if (i < text.size() && IsWordChar(text[i])) {
      std::u16string word;
      while (i < text.size() && IsWordChar(text[i])) word += text[i++];
      if (AsciiEqualIgnoreCase(word, u"DESC")) {
        direction = u"DESC";
      } else if (!AsciiEqualIgnoreCase(word, u"ASC")) {
        return false;
      }
      skipBlanks();
    }
    if (!out.empty()) out += u", ";
    out += (rowid ? std::u16string(u"rowid") : QuoteSqlIdent(*column)) + u" " + direction;
    if (i == text.size()) break;
    if (text[i] != u',') return false;
    ++i;
  }
  if (normalised) *normalised = out;
  return true;
}

}  // namespace Dbb
