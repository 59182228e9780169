// Tokenizer of the expression language: one token at a time, positions in UTF-16 units from 1.
#include "dbbuilder/data/expr/expr_lexer.h"

#include "core/text/number_text.h"
#include "core/text/ascii_text.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/value_format.h"

namespace Dbb {

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsNameChar(char16_t c) { return IsAsciiLetter(c) || IsDigit(c) || c == u'_'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string At(int64_t position) { return u" at position " + FormatIntU16(position); }

// Character at 1-based position p, or 0 past the end.
char16_t CharAt(const ExprLexer& lx, int64_t p) { return p >= 1 && p <= lx.length ? lx.text[size_t(p - 1)] : 0; }

void SetToken(ExprLexer& lx, int64_t kind, std::u16string text, int64_t position) {
  lx.token = ExprToken{};
  lx.token.kind = kind;
  lx.token.text = std::move(text);
  lx.token.position = position;
}

void SetError(ExprLexer& lx, std::u16string message, int64_t position) {
  SetToken(lx, Tok_Error, std::move(message), position);
}

void SkipBlanksAndComments(ExprLexer& lx) {
  for (;;) {
    char16_t c = CharAt(lx, lx.pos);
    if (c != 0 && IsBlank(c)) {
      ++lx.pos;
    } else if (c == u'-' && CharAt(lx, lx.pos + 1) == u'-') {
      while (lx.pos <= lx.length && CharAt(lx, lx.pos) != u'\n') ++lx.pos;
    } else if (c == u'/' && CharAt(lx, lx.pos + 1) == u'*') {
      lx.pos += 2;
      while (lx.pos <= lx.length && !(CharAt(lx, lx.pos) == u'*' && CharAt(lx, lx.pos + 1) == u'/')) ++lx.pos;
      lx.pos = std::min(lx.pos + 2, lx.length + 1);
    } else {
      return;
    }
  }
}

void ReadQuoted(ExprLexer& lx, int64_t start) {
  const char16_t mark = CharAt(lx, start);
  std::u16string value;
  int64_t p = start + 1;
  while (p <= lx.length) {
    char16_t c = CharAt(lx, p);
    if (c == mark) {
      if (CharAt(lx, p + 1) == mark) {
        value += mark;
        p += 2;
        continue;
      }
      lx.pos = p + 1;
      SetToken(lx, Tok_Text, std::move(value), start);
      return;
    }
    value += c;
    ++p;
  }
  lx.pos = lx.length + 1;
  SetError(lx, u"Unterminated string literal starting" + At(start), start);
}

void ReadNumber(ExprLexer& lx, int64_t start) {
  int64_t p = start;
  while (p <= lx.length && (IsDigit(CharAt(lx, p)) || CharAt(lx, p) == u'.')) ++p;
  const std::u16string run(lx.text.substr(size_t(start - 1), size_t(p - start)));
  lx.pos = p;
  int64_t isInteger = 0, intValue = 0;
  double realValue = 0;
  if (!ParseNumberText(run, &isInteger, &intValue, &realValue, u".")) {
    SetError(lx, u"Malformed numeric literal '" + run + u"'" + At(start), start);
    return;
  }
  SetToken(lx, isInteger ? Tok_Integer : Tok_Real, run, start);
  if (isInteger)
    lx.token.intValue = intValue;
  else
    lx.token.realValue = realValue;
}

void ReadWord(ExprLexer& lx, int64_t start) {
  int64_t p = start;
  while (p <= lx.length && (IsNameChar(CharAt(lx, p)) || CharAt(lx, p) == u'.')) ++p;
  std::u16string word(lx.text.substr(size_t(start - 1), size_t(p - start)));
  lx.pos = p;
  const std::u16string upper = AsciiUpperCopy(word);
  struct Keyword {
    std::u16string_view spelling;
    int64_t kind;
  };
  static const Keyword keywords[] = {{u"AND", Tok_And},   {u"OR", Tok_Or},           {u"NOT", Tok_Not},
                                     {u"IS", Tok_Is},     {u"IN", Tok_In},           {u"BETWEEN", Tok_Between},
                                     {u"LIKE", Tok_Like}, {u"NULL", Tok_Null},       {u"TRUE", Tok_Bool},
                                     {u"FALSE", Tok_Bool}};
  int64_t kind = Tok_Ident;
  for (const Keyword& k : keywords)
    if (upper == k.spelling) kind = k.kind;
  SetToken(lx, kind, std::move(word), start);
  if (kind == Tok_Bool) lx.token.intValue = upper == u"TRUE" ? 1 : 0;
}

// Reads the run of name characters from p; returns its end.
int64_t NameEnd(const ExprLexer& lx, int64_t p) {
  while (p <= lx.length && IsNameChar(CharAt(lx, p))) ++p;
  return p;
}

void ReadOperator(ExprLexer& lx, int64_t start) {
  const char16_t c = CharAt(lx, start);
  const char16_t next = CharAt(lx, start + 1);
  lx.pos = start + 1;
  auto one = [&](int64_t kind) { SetToken(lx, kind, std::u16string(1, c), start); };
  auto two = [&](int64_t kind, std::u16string text) {
    lx.pos = start + 2;
    SetToken(lx, kind, std::move(text), start);
  };
  switch (c) {
    case u'(': return one(Tok_LParen);
    case u')': return one(Tok_RParen);
    case u',': return one(Tok_Comma);
    case u'+': return one(Tok_Plus);
    case u'-': return one(Tok_Minus);
    case u'*': return one(Tok_Star);
    case u'/': return one(Tok_Slash);
    case u'%': return one(Tok_Percent);
    case u'&': return one(Tok_Concat);
    case u'|':
      if (next == u'|') return two(Tok_Concat, u"||");
      return SetError(lx, u"Unexpected character '|'" + At(start), start);
    case u'=':
      if (next == u'=') return two(Tok_Eq, u"=");
      return one(Tok_Eq);
    case u'!':
      if (next == u'=') return two(Tok_Ne, u"!=");
      return one(Tok_Not);
    case u'<':
      if (next == u'=') return two(Tok_Le, u"<=");
      if (next == u'>') return two(Tok_Ne, u"<>");
      return one(Tok_Lt);
    case u'>':
      if (next == u'=') return two(Tok_Ge, u">=");
      return one(Tok_Gt);
    case u':':
      if (next == u':') return two(Tok_RelSep, u"::");
      return SetError(lx, u"Unexpected character ':'" + At(start), start);
    default: break;
  }
  // The message shows a whole character even when it is a surrogate pair.
  std::u16string shown(1, c);
  if (IsHighSurrogate(c) && IsLowSurrogate(next)) {
    shown += next;
    lx.pos = start + 2;
  }
  SetError(lx, u"Unexpected character '" + shown + u"'" + At(start), start);
}

}  // namespace

void ExprLexerStart(ExprLexer& lexer, std::u16string_view text) {
  lexer.text = text;
  lexer.length = int64_t(text.size());
  lexer.pos = 1;
  lexer.token = ExprToken{};
}

void ExprNextToken(ExprLexer& lx) {
  SkipBlanksAndComments(lx);
  const int64_t start = lx.pos;
  if (start > lx.length) {
    SetToken(lx, Tok_End, u"", lx.length + 1);
    return;
  }
  const char16_t c = CharAt(lx, start);
  const char16_t next = CharAt(lx, start + 1);
  if (c == u'\'' || c == u'"') return ReadQuoted(lx, start);
  if (c == u'[') {
    int64_t p = start + 1;
    while (p <= lx.length && CharAt(lx, p) != u']') ++p;
    if (p > lx.length) {
      lx.pos = lx.length + 1;
      return SetError(lx, u"Unterminated bracketed identifier starting" + At(start), start);
    }
    lx.pos = p + 1;
    return SetToken(lx, Tok_Ident, std::u16string(lx.text.substr(size_t(start), size_t(p - start - 1))), start);
  }
  if (c == u'$') {
    if (next != u'$') {
      lx.pos = start + 1;
      return SetError(lx,
                      u"Use '$$name' for global variables; single '$' is reserved for script-local variables" +
                          At(start),
                      start);
    }
    const int64_t end = NameEnd(lx, start + 2);
    lx.pos = end;
    if (end == start + 2) return SetError(lx, u"Expected identifier after '$$'" + At(start), start);
    return SetToken(lx, Tok_Global, Utf16ToLower(lx.text.substr(size_t(start + 1), size_t(end - start - 2))),
                    start);
  }
  if (c == u'@') {
    const int64_t end = NameEnd(lx, start + 1);
    lx.pos = end;
    if (end == start + 1) return SetError(lx, u"Expected identifier after '@'" + At(start), start);
    return SetToken(lx, Tok_System, std::u16string(lx.text.substr(size_t(start), size_t(end - start - 1))), start);
  }
  if (IsDigit(c) || (c == u'.' && IsDigit(next))) return ReadNumber(lx, start);
  if (IsAsciiLetter(c) || c == u'_') return ReadWord(lx, start);
  ReadOperator(lx, start);
}

}  // namespace Dbb
