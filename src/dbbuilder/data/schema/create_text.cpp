// CREATE TABLE text split into columns, clauses, table constraints and options.
#include "dbbuilder/data/schema/create_text.h"

#include "core/text/ascii_text.h"
#include "dbbuilder/data/sql/db_access.h"

namespace Dbb {

namespace {

enum class Tok { Word, Quoted, String, Punct };

// The range covers the quotes as well, so source text can be cut out unchanged, while text is the
// form used for comparing.
struct Token {
  Tok kind;
  size_t begin, end;   // source range
  std::u16string text;  // the word upper-cased, an identifier unquoted, a punctuation character
};

// Digits count as word characters, so a number is a Word token too. Everything from 0x80 up
// belongs to words, which also keeps surrogate pairs together.
bool IsWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'$' || c >= 0x80;
}

// Tokens of sql; false on an unclosed quote or comment.
bool Tokenize(const std::u16string& s, std::vector<Token>* out) {
  size_t i = 0;
  while (i < s.size()) {
    const char16_t c = s[i];
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v') {
      ++i;
    } else if (c == u'-' && i + 1 < s.size() && s[i + 1] == u'-') {
      while (i < s.size() && s[i] != u'\n') ++i;
    } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
      const size_t end = s.find(u"*/", i + 2);
      if (end == std::u16string::npos) return false;
      i = end + 2;
    } else if (c == u'"' || c == u'`' || c == u'[' || c == u'\'') {
      const char16_t close = c == u'[' ? u']' : c;
      std::u16string value;
      size_t j = i + 1;
      for (;; ++j) {
        if (j >= s.size()) return false;
        if (s[j] == close) {
          // A doubled closing quote stands for one such character: 'it''s' gives it's. Square
          // brackets have no such escape, so the first "]" ends the name.
          if (close != u']' && j + 1 < s.size() && s[j + 1] == close) {
            value += close;
            ++j;
            continue;
          }
          break;
        }
        value += s[j];
      }
      out->push_back({c == u'\'' ? Tok::String : Tok::Quoted, i, j + 1, value});
      i = j + 1;
    } else if (IsWordChar(c)) {
      size_t j = i;
      while (j < s.size() && IsWordChar(s[j])) ++j;
      out->push_back({Tok::Word, i, j, AsciiUpperCopy(std::u16string_view(s).substr(i, j - i))});
      i = j;
    } else {
      // One token per character, so "||" becomes two; the parser only acts on brackets and commas.
      out->push_back({Tok::Punct, i, i + 1, std::u16string(1, c)});
      ++i;
    }
  }
  return true;
}

// Only bare words match, so a column quoted as "check" is never taken for the keyword. The word to
// compare must be given in upper case.
bool IsWord(const Token& t, const char16_t* word) { return t.kind == Tok::Word && t.text == word; }
bool IsPunct(const Token& t, char16_t c) { return t.kind == Tok::Punct && t.text[0] == c; }

struct Range {
  size_t first, last;  // token indexes [first, last)
};

// Cuts the source from the first token's start to the last one's end, keeping spacing and comments
// in between. A comment after the last token is left out, so it cannot swallow text appended
// later. The guard also keeps last - 1 from wrapping at zero.
std::u16string SourceOf(const std::u16string& sql, const std::vector<Token>& t, size_t first, size_t last) {
  if (first >= last) return u"";
  return sql.substr(t[first].begin, t[last - 1].end - t[first].begin);
}

// The identifiers inside the parenthesised list that starts at token `open`; returns the
// index after its ")".
size_t NameList(const std::u16string& sql, const std::vector<Token>& t, size_t open, size_t last,
                std::vector<std::u16string>* names) {
  int depth = 0;
  size_t i = open;
  // Only the first word or quoted token after the opening bracket or a comma is a name: "(a
  // COLLATE NOCASE DESC, b)" gives a and b.
  bool expectName = true;
  for (; i < last; ++i) {
    if (IsPunct(t[i], u'(')) {
      ++depth;
      continue;
    }
    if (IsPunct(t[i], u')')) {
      if (--depth == 0) return i + 1;
      continue;
    }
    if (depth == 1 && IsPunct(t[i], u',')) {
      expectName = true;
      continue;
    }
    if (depth == 1 && expectName && (t[i].kind == Tok::Word || t[i].kind == Tok::Quoted)) {
      // The original spelling of a bare word (its case), not the upper-cased token.
      names->push_back(t[i].kind == Tok::Word ? sql.substr(t[i].begin, t[i].end - t[i].begin) : t[i].text);
      expectName = false;
    }
  }
  // Without a closing bracket the result is last, which callers then see as the end of their
  // range.
  return i;
}

std::u16string Spelling(const std::u16string& sql, const Token& t) {
  return t.kind == Tok::Word ? sql.substr(t.begin, t.end - t.begin) : t.text;
}

// Tells whether token i begins a column clause, looking at its neighbours where a keyword has two
// uses. In ON DELETE SET NULL or SET DEFAULT the last word belongs to the reference, NOT counts
// only before NULL, so NOT DEFERRABLE stays in its clause, and the AS of GENERATED ALWAYS AS
// begins nothing new. On false, *kind is left unchanged.
bool StartsClause(const std::vector<Token>& t, size_t i, size_t last, ClauseKind current, bool inClause,
                  ClauseKind* kind) {
  const Token& w = t[i];
  if (w.kind != Tok::Word) return false;
  const bool afterSet = i > 0 && IsWord(t[i - 1], u"SET");
  if (w.text == u"PRIMARY") *kind = ClauseKind::PrimaryKey;
  else if (w.text == u"NOT" && i + 1 < last && IsWord(t[i + 1], u"NULL")) *kind = ClauseKind::NotNull;
  else if (w.text == u"NULL" && !afterSet && !(i > 0 && IsWord(t[i - 1], u"NOT"))) *kind = ClauseKind::Null;
  else if (w.text == u"UNIQUE") *kind = ClauseKind::Unique;
  else if (w.text == u"CHECK") *kind = ClauseKind::Check;
  else if (w.text == u"DEFAULT" && !afterSet) *kind = ClauseKind::Default;
  else if (w.text == u"COLLATE") *kind = ClauseKind::Collate;
  else if (w.text == u"REFERENCES") *kind = ClauseKind::References;
  else if (w.text == u"GENERATED") *kind = ClauseKind::Generated;
  else if (w.text == u"AS" && !(inClause && current == ClauseKind::Generated)) *kind = ClauseKind::Generated;
  else return false;
  return true;
}

// Splits one column definition into name, type and clauses. "price DECIMAL(10,2) NOT NULL DEFAULT
// 0" gives the type "DECIMAL(10,2)" and the clauses "NOT NULL" and "DEFAULT 0".
bool ParseColumn(const std::u16string& sql, const std::vector<Token>& t, Range r, ColumnDef* col) {
  col->name = Spelling(sql, t[r.first]);
  size_t i = r.first + 1;
  // The type: words, then at most one parenthesised group, up to the first clause.
  const size_t typeStart = i;
  ClauseKind kind{};
  while (i < r.last && t[i].kind == Tok::Word && !IsWord(t[i], u"CONSTRAINT") &&
         !StartsClause(t, i, r.last, kind, false, &kind))
    ++i;
  // A bracket belongs to the type only when at least one type word stands before it.
  if (i < r.last && i > typeStart && IsPunct(t[i], u'(')) {
    int depth = 0;
    for (; i < r.last; ++i) {
      if (IsPunct(t[i], u'(')) ++depth;
      if (IsPunct(t[i], u')') && --depth == 0) {
        ++i;
        break;
      }
    }
  }
  col->type = SourceOf(sql, t, typeStart, i);
  // Clauses, split where a clause keyword (or CONSTRAINT) stands outside parentheses.
  int depth = 0;
  size_t clauseStart = i;
  // inClause means that current and clauseStart describe an open clause; pendingConstraint means
  // that CONSTRAINT was read but its clause keyword was not.
  bool inClause = false, pendingConstraint = false;
  ClauseKind current{};
  for (; i < r.last; ++i) {
    if (IsPunct(t[i], u'(')) ++depth;
    if (IsPunct(t[i], u')')) --depth;
    // Keywords inside brackets do not split, so CHECK (a IS NOT NULL) stays one clause.
    if (depth != 0) continue;
    ClauseKind next{};
    const bool constraint = IsWord(t[i], u"CONSTRAINT");
    const bool starts = !constraint && !pendingConstraint && StartsClause(t, i, r.last, current, inClause, &next);
    // CONSTRAINT stands at clauseStart and its name one token later, so the keyword is looked for
    // from the third token on. clauseStart does not move, which keeps "CONSTRAINT name" in the
    // clause's text.
    if (pendingConstraint && t[i].kind == Tok::Word && i > clauseStart + 1) {
      // "CONSTRAINT name" is followed by the clause it names.
      StartsClause(t, i, r.last, current, false, &current);
      pendingConstraint = false;
      inClause = true;
      continue;
    }
    if (constraint || starts) {
      // A clause is stored only when the next one begins, because its end is not known earlier;
      // the last one is stored after the loop.
      if (inClause) col->clauses.push_back({current, SourceOf(sql, t, clauseStart, i)});
      clauseStart = i;
      inClause = starts;
      pendingConstraint = constraint;
      if (starts) current = next;
      continue;
    }
    if (!inClause && !pendingConstraint) return false;  // a word that begins no clause
  }
  if (inClause) col->clauses.push_back({current, SourceOf(sql, t, clauseStart, r.last)});
  else if (pendingConstraint) return false;
  return true;
}

// For "CONSTRAINT fk FOREIGN KEY (a, b) REFERENCES p (x, y)", columns gets a and b, parent p, and
// parentColumns x and y. The text keeps the whole source, constraint name included.
bool ParseConstraint(const std::u16string& sql, const std::vector<Token>& t, Range r, TableConstraint* c) {
  c->text = SourceOf(sql, t, r.first, r.last);
  size_t i = r.first;
  if (IsWord(t[i], u"CONSTRAINT")) i += 2;
  if (i >= r.last) return false;
  const std::u16string& w = t[i].text;
  if (w == u"PRIMARY") c->kind = TableConstraintKind::PrimaryKey;
  else if (w == u"UNIQUE") c->kind = TableConstraintKind::Unique;
  else if (w == u"CHECK") c->kind = TableConstraintKind::Check;
  else if (w == u"FOREIGN") c->kind = TableConstraintKind::ForeignKey;
  else return false;
  // A CHECK holds an expression and no column list, so columns stays empty.
  if (c->kind == TableConstraintKind::Check) return true;
  while (i < r.last && !IsPunct(t[i], u'(')) ++i;
  i = NameList(sql, t, i, r.last, &c->columns);
  if (c->kind != TableConstraintKind::ForeignKey) return true;
  while (i < r.last && !IsWord(t[i], u"REFERENCES")) ++i;
  if (i + 1 >= r.last) return false;
  c->parent = Spelling(sql, t[i + 1]);
  // The parent's column list is optional; without it parentColumns stays empty, which in SQL means
  // the parent's primary key.
  if (i + 2 < r.last && IsPunct(t[i + 2], u'(')) NameList(sql, t, i + 2, r.last, &c->parentColumns);
  return true;
}

}  // namespace

// Finds the bracketed list, cuts it into items at its commas, then reads each item as a column or
// a constraint. On false, parts may hold the items read so far, so callers must not use it.
bool ParseCreateTable(const std::u16string& sql, CreateTableParts* parts, std::u16string* error) {
  *parts = CreateTableParts();
  std::vector<Token> t;
  auto fail = [&](const char16_t* why) {
    if (error) *error = why;
    return false;
  };
  if (!Tokenize(sql, &t)) return fail(u"The table's CREATE statement has an unclosed quote or comment.");
  size_t i = 0;
  if (t.size() < 4 || !IsWord(t[0], u"CREATE")) return fail(u"The table's CREATE statement cannot be read.");
  // The first bracket token opens the column list; one inside a quoted table name is part of that
  // name's token.
  while (i < t.size() && !IsPunct(t[i], u'(')) {
    if (IsWord(t[i], u"VIRTUAL")) return fail(u"A virtual table cannot be changed.");
    ++i;
  }
  if (i >= t.size()) return fail(u"The table's CREATE statement has no column list.");
  int depth = 0;
  size_t itemStart = i + 1, close = t.size();
  std::vector<Range> items;
  for (size_t j = i; j < t.size(); ++j) {
    if (IsPunct(t[j], u'(')) ++depth;
    else if (IsPunct(t[j], u')') && --depth == 0) {
      items.push_back({itemStart, j});
      close = j;
      break;
    } else if (depth == 1 && IsPunct(t[j], u',')) {
      // Only commas at depth 1 separate items; the one in DECIMAL(10,2) is at depth 2.
      items.push_back({itemStart, j});
      itemStart = j + 1;
    }
  }
  if (close == t.size()) return fail(u"The table's CREATE statement cannot be read.");
  // What follows the list is kept as written, for example WITHOUT ROWID or STRICT.
  if (close + 1 < t.size()) parts->options = SourceOf(sql, t, close + 1, t.size());
  for (const Range& r : items) {
    // An empty item, as in "(a,,b)" or "()", is refused here, before its first token is read.
    if (r.first >= r.last) return fail(u"The table's CREATE statement cannot be read.");
    const Token& first = t[r.first];
    const bool constraint = first.kind == Tok::Word &&
                            (first.text == u"CONSTRAINT" || first.text == u"PRIMARY" || first.text == u"UNIQUE" ||
                             first.text == u"CHECK" || first.text == u"FOREIGN");
    // SQLite wants all columns before the table constraints, so after the first constraint every
    // further item is read as one.
    if (constraint || !parts->constraints.empty()) {
      TableConstraint c;
      if (!ParseConstraint(sql, t, r, &c)) return fail(u"A table constraint of the CREATE statement cannot be read.");
      parts->constraints.push_back(std::move(c));
    } else {
      ColumnDef col;
      if (!ParseColumn(sql, t, r, &col)) return fail(u"A column definition of the CREATE statement cannot be read.");
      parts->columns.push_back(std::move(col));
    }
  }
  return true;
}

// Both results are cleared first and stay empty when the clause names no parent. A leading
// CONSTRAINT name is skipped by searching for the keyword: "CONSTRAINT fk REFERENCES p(id) ON
// DELETE CASCADE" gives p and id.
void ParseReferences(const std::u16string& clause, std::u16string* parent, std::vector<std::u16string>* columns) {
  parent->clear();
  columns->clear();
  std::vector<Token> t;
  if (!Tokenize(clause, &t)) return;
  size_t i = 0;
  while (i < t.size() && !IsWord(t[i], u"REFERENCES")) ++i;
  if (i + 1 >= t.size()) return;
  *parent = Spelling(clause, t[i + 1]);
  if (i + 2 < t.size() && IsPunct(t[i + 2], u'(')) NameList(clause, t, i + 2, t.size(), columns);
}

// The way back from ParseColumn: the name is quoted anew, while the type and the clauses follow in
// their order, as the source spelled them.
std::u16string ColumnDefSql(const ColumnDef& column) {
  std::u16string out = QuoteSqlIdent(column.name);
  if (!column.type.empty()) out += u" " + column.type;
  for (const ColumnClause& c : column.clauses) out += u" " + c.text;
  return out;
}

}  // namespace Dbb
