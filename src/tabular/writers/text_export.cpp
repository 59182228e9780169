// The text export writers (see text_export.h).
#include "tabular/writers/text_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "core/document/session/editor_session.h"
#include "core/text/sql_literal.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/encodings/text_encodings.h"
#include "core/text/text_utf.h"
#include "tabular/buf_writer.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/decimal_text.h"
#include "tabular/export/export_job.h"
#include "tabular/export/export_source_file.h"
#include "tabular/export/export_row_source.h"
#include "tabular/export/export_row_batches.h"
#include "platform/os/files/regular_open.h"

namespace {

// Writes the rows of an export job as CSV, TSV, JSON Lines, Markdown or SQL INSERT text into a
// pending target that is committed only after everything was written. WriteTextExport takes one of
// three roads: a plain file copy, batches of rows formatted by helpers, or a walk row by row. On
// the last two, FormatWriter lays out the header and rows and leaves each cell to the field writer
// of its format, most of whose escaping goes through WriteSpan. A failure, a cancel or an encoding
// that cannot hold the data abandons the pending target.
constexpr int64_t kWriterBytes = 65536;
constexpr int64_t kRowsPerStatement = 500;
// Also the interval at which the row walk looks for a write error.
constexpr int64_t kProgressEvery = 1000;

void Put(BufWriter* w, std::u16string_view text) { BufWriter_WriteText(w, text); }
void PutAscii(BufWriter* w, std::string_view bytes) { BufWriter_WriteBytes(w, bytes); }

// Walks a span, writing ordinary runs as they are and handing every character that `special`
// picks to `emit`; in a quoted span a doubled quote reaches `emit` as one quote.
template <typename Special, typename Emit>
void WriteSpan(BufWriter* w, const FieldSpan& s, Special special, Emit emit) {
  // Comes before any use of the text pointer, which may be null in an empty span.
  if (s.length <= 0) return;
  const char16_t* p = s.text;
  const char16_t* const end = p + s.length;
  // Start of the ordinary text not yet written. It goes out in one piece when a special character
  // or the end is reached, and must then move past whatever was emitted.
  const char16_t* run = p;
  while (p < end) {
    const char16_t c = *p;
    // Tested before `special`, so a pair counts once even for formats that do not pick quotes:
    // a""b in a quoted span writes a, emits one quote, then writes b. Every `emit` must therefore
    // be ready for a quote, whatever its `special` selects.
    if (c == u'"' && s.quoted && p + 1 < end && p[1] == u'"') {
      Put(w, std::u16string_view(run, size_t(p - run)));
      emit(c);
      p += 2;
      run = p;
    } else if (special(c)) {
      Put(w, std::u16string_view(run, size_t(p - run)));
      emit(c);
      run = ++p;
    } else {
      ++p;
    }
  }
  Put(w, std::u16string_view(run, size_t(end - run)));
}

// AppendJsonEscape must have an answer for each character picked here; JSON allows none of them
// bare inside a string.
bool IsJsonSpecial(char16_t c) { return c == u'"' || c == u'\\' || c < 0x20; }

void AppendJsonEscape(std::u16string& out, char16_t c) {
  switch (c) {
    case u'"': out += u"\\\""; return;
    case u'\\': out += u"\\\\"; return;
    case u'\b': out += u"\\b"; return;
    case u'\t': out += u"\\t"; return;
    case u'\n': out += u"\\n"; return;
    case u'\f': out += u"\\f"; return;
    case u'\r': out += u"\\r"; return;
    default: {
      static const char16_t kHex[] = u"0123456789ABCDEF";
      out += u"\\u00";
      out.push_back(kHex[(c >> 4) & 15]);
      out.push_back(kHex[c & 15]);
    }
  }
}

std::u16string ReplaceLineBreaks(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair counts as one break: "a", CR, LF, "b" becomes "a b" with a single space.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      out.push_back(u' ');
      ++i;
    } else if (text[i] == u'\r' || text[i] == u'\n') {
      out.push_back(u' ');
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::u16string_view TrimSpacesTabs(const FieldSpan& s) {
  // A null or empty span becomes an empty view, so callers need no check of their own. The view
  // points into the span's text.
  std::u16string_view t(s.text ? s.text : u"", size_t(s.length > 0 ? s.length : 0));
  size_t a = 0, b = t.size();
  while (a < b && (t[a] == u' ' || t[a] == u'\t')) ++a;
  while (b > a && (t[b - 1] == u' ' || t[b - 1] == u'\t')) --b;
  return t.substr(a, b - a);
}

// A number written bare reads back as the same number: an integer literal that fits in 64 bits
// (SQLite keeps it an INTEGER), or any other number whose REAL is exact (no digits lost, not
// infinity). The grammar wants digits after an exponent mark, so "1e" stays text instead of
// breaking the statement.
bool IsExactSqlNumber(std::u16string_view t) {
  DecimalParts parts;
  if (!SplitDecimal(t, parts)) return false;
  // "1.0" and "1e3" are not integer literals, so they have to pass the exact-double test even
  // though their values are whole.
  const bool integerLiteral = t.find_first_of(u".eE") == std::u16string_view::npos;
  return (integerLiteral && DecimalToInt64(parts, nullptr)) || DecimalIsExactDouble(parts);
}

// Codes such as "007" or "-01" would lose their zeros as numbers, so WriteSqlLiteral writes them
// as text. "0", "-0" and "0.5" are not caught here and may go on as numbers.
bool HasLeadingZeroText(std::u16string_view t) {
  if (t.size() >= 2 && t[0] == u'0' && t[1] != u'.') return true;
  return t.size() >= 3 && (t[0] == u'-' || t[0] == u'+') && t[1] == u'0' && t[2] != u'.';
}

bool IsSqlKeyword(std::u16string_view name) {
  static const char* const kKeywords[] = {
      "ABORT", "ACTION", "ADD", "AFTER", "ALL", "ALTER", "ALWAYS", "ANALYZE", "AND", "AS", "ASC", "ATTACH",
      "AUTOINCREMENT", "BEFORE", "BEGIN", "BETWEEN", "BY", "CASCADE", "CASE", "CAST", "CHECK", "COLLATE", "COLUMN",
      "COMMIT", "CONFLICT", "CONSTRAINT", "CREATE", "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME",
      "CURRENT_TIMESTAMP", "DATABASE", "DEFAULT", "DEFERRABLE", "DEFERRED", "DELETE", "DESC", "DETACH", "DISTINCT",
      "DO", "DROP", "EACH", "ELSE", "END", "ESCAPE", "EXCEPT", "EXCLUDE", "EXCLUSIVE", "EXISTS", "EXPLAIN", "FAIL",
      "FALSE", "FILTER", "FIRST", "FOLLOWING", "FOR", "FOREIGN", "FROM", "FULL", "GENERATED", "GLOB", "GROUP",
      "GROUPS", "HAVING", "IF", "IGNORE", "IMMEDIATE", "IN", "INDEX", "INDEXED", "INITIALLY", "INNER", "INSERT",
      "INSTEAD", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "KEY", "LAST", "LEFT", "LIKE", "LIMIT", "MATCH",
      "MATERIALIZED", "NATURAL", "NO", "NOT", "NOTHING", "NOTNULL", "NULL", "NULLS", "OF", "OFFSET", "ON", "OR",
      "ORDER", "OTHERS", "OUTER", "OVER", "PARTITION", "PLAN", "PRAGMA", "PRECEDING", "PRIMARY", "QUERY", "RAISE",
      "RANGE", "RECURSIVE", "REFERENCES", "REGEXP", "REINDEX", "RELEASE", "RENAME", "REPLACE", "RESTRICT",
      "RETURNING", "RIGHT", "ROLLBACK", "ROW", "ROWS", "SAVEPOINT", "SELECT", "SET", "TABLE", "TEMP", "TEMPORARY",
      "THEN", "TIES", "TO", "TRANSACTION", "TRIGGER", "TRUE", "UNBOUNDED", "UNION", "UNIQUE", "UPDATE", "USING",
      "VACUUM", "VALUES", "VIEW", "VIRTUAL", "WHEN", "WHERE", "WINDOW", "WITH", "WITHOUT"};
  std::string upper;
  // Narrowing to char loses nothing, because IsPlainSqlIdentifier has already let through only
  // ASCII letters, digits and underscores.
  for (char16_t c : name) upper.push_back(c >= u'a' && c <= u'z' ? char(c - u'a' + 'A') : char(c));
  for (const char* k : kKeywords)
    if (upper == k) return true;
  return false;
}

// Decides whether a name may stand without quotes: "order_id" may, while "order" is a keyword and
// "2024" starts with a digit. An empty name has to be quoted too.
bool IsPlainSqlIdentifier(std::u16string_view name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    if (!letter && !(i > 0 && c >= u'0' && c <= u'9')) return false;
  }
  return !IsSqlKeyword(name);
}

// One format's header and rows.
struct FormatWriter {
  int64_t format;
  char16_t delimiter;
  // Held by reference, so the columns must outlive the writer.
  const ExportColumns& columns;
  std::u16string tableName;
  std::vector<std::string> jsonKeys;  // ", " + "name" + ": ", encoded once
  std::string sqlColumns;             // "a, b, c", encoded once
  int64_t statementRows = 0;          // rows in the open INSERT statement
  bool quoteEmpty = false;            // every empty CSV value written as ""

  FormatWriter(int64_t f, char16_t d, const ExportColumns& c, std::u16string table)
      : format(f), delimiter(d), columns(c), tableName(std::move(table)) {
    for (int64_t i = 0; i < c.count; ++i) {
      // The separator is part of the key from the second column on, so Row writes keys and values
      // in turn and needs no comma logic for JSON.
      std::u16string key = i > 0 ? u", " : u"";
      key += JsonQuoteString(c.names[size_t(i)]);
      key += u": ";
      jsonKeys.push_back(Utf16ToUtf8(key));
      if (i > 0) sqlColumns += ", ";
      sqlColumns += Utf16ToUtf8(SqlExportIdentifier(c.names[size_t(i)]));
    }
  }

  // The header flag counts for CSV and TSV only. A Markdown table always gets its header, as it is
  // no table without one. JSON Lines and SQL write nothing here because their rows and statements
  // carry the names.
  void Header(BufWriter* w, bool headerFlag) {
    const int64_t n = columns.count;
    if (format == kExportCsv && headerFlag) {
      const std::u16string delim(1, delimiter);
      for (int64_t i = 0; i < n; ++i) {
        if (i > 0) BufWriter_WriteChar(w, delimiter);
        Put(w, CsvQuoteHeaderName(columns.names[size_t(i)], delim));
      }
      BufWriter_WriteByte(w, '\n');
    } else if (format == kExportTsv && headerFlag) {
      for (int64_t i = 0; i < n; ++i) {
        if (i > 0) BufWriter_WriteByte(w, '\t');
        Put(w, TsvCleanHeaderName(columns.names[size_t(i)]));
      }
      BufWriter_WriteByte(w, '\n');
    } else if (format == kExportMarkdown) {
      PutAscii(w, "| ");
      for (int64_t i = 0; i < n; ++i) {
        Put(w, MarkdownEscapeHeaderName(columns.names[size_t(i)]));
        PutAscii(w, " | ");
      }
      BufWriter_WriteByte(w, '\n');
      PutAscii(w, "| ");
      // The row under the Markdown header needs one mark for each column; the colon on the left
      // asks for left alignment.
      for (int64_t i = 0; i < n; ++i) PutAscii(w, ":--- | ");
      BufWriter_WriteByte(w, '\n');
    }
  }

  // The row must bring at least as many cells as there are output columns, since they are read by
  // index without a check. Only SQL INSERT looks at lastRow.
  void Row(BufWriter* w, const std::vector<FieldSpan>& f, bool lastRow) {
    const int64_t n = columns.count;
    switch (format) {
      case kExportTsv:
        for (int64_t i = 0; i < n; ++i) {
          if (i > 0) BufWriter_WriteByte(w, '\t');
          WriteTsvField(w, f[size_t(i)]);
        }
        BufWriter_WriteByte(w, '\n');
        return;
      case kExportJsonLines:
        BufWriter_WriteByte(w, '{');
        for (int64_t i = 0; i < n; ++i) {
          PutAscii(w, jsonKeys[size_t(i)]);
          WriteJsonStringField(w, f[size_t(i)]);
        }
        PutAscii(w, "}\n");
        return;
      case kExportMarkdown:
        PutAscii(w, "| ");
        for (int64_t i = 0; i < n; ++i) {
          WriteMarkdownField(w, f[size_t(i)]);
          PutAscii(w, " | ");
        }
        BufWriter_WriteByte(w, '\n');
        return;
      case kExportSqlInsert:
        // The first row of a statement writes the INSERT head, later ones only a comma, so the
        // previous row stays open until it is known whether another follows.
        if (statementRows == 0) {
          PutAscii(w, "INSERT INTO ");
          Put(w, SqlExportIdentifier(tableName));
          PutAscii(w, " (");
          PutAscii(w, sqlColumns);
          PutAscii(w, ") VALUES\n  (");
        } else {
          PutAscii(w, ",\n  (");
        }
        for (int64_t i = 0; i < n; ++i) {
          if (i > 0) PutAscii(w, ", ");
          WriteSqlLiteral(w, f[size_t(i)]);
        }
        BufWriter_WriteByte(w, ')');
        // 501 rows make one statement of 500 and one of a single row. Closing resets the count,
        // which makes the next row start a new INSERT.
        if (++statementRows == kRowsPerStatement || lastRow) CloseStatement(w);
        return;
      default:
        for (int64_t i = 0; i < n; ++i) {
          if (i > 0) BufWriter_WriteChar(w, delimiter);
          // For a single column this also keeps an empty value from becoming a blank line.
          if (quoteEmpty && f[size_t(i)].length == 0) PutAscii(w, "\"\"");
          else WriteCsvField(w, f[size_t(i)], delimiter);
        }
        BufWriter_WriteByte(w, '\n');
        return;
    }
  }

  void CloseStatement(BufWriter* w) {
    // Nothing is open after a full statement or an export without rows, so calling it again at the
    // end adds no stray semicolon.
    if (statementRows == 0) return;
    PutAscii(w, ";\n");
    statementRows = 0;
  }
};

// A CSV row that the writer would write exactly as it stands: ASCII without quotes or line
// breaks, as many fields as the output has, and (for an intermediate, which writes an empty value
// as "") no empty field.
bool CsvRowStandsAsItIs(std::string_view row, char delimiter, int64_t fields, bool noEmpty) {
  // Counts fields as delimiters plus one, so an empty row is one empty field.
  int64_t count = 1;
  size_t fieldStart = 0;
  for (size_t i = 0; i < row.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(row[i]);
    if (c >= 0x80 || c == '"' || c == '\r' || c == '\n') return false;
    if (c == static_cast<unsigned char>(delimiter)) {
      // A delimiter right at the start of a field means the field is empty, as in the middle of
      // "a,,b".
      if (noEmpty && i == fieldStart) return false;
      ++count;
      fieldStart = i + 1;
    }
  }
  // The last field has no delimiter after it, so its emptiness shows only here: "a,b," ends with
  // fieldStart equal to the row's size.
  return count == fields && !(noEmpty && fieldStart == row.size());
}

// The byte-for-byte road of a CSV export whose columns keep their order and are not sanitized,
// with the source's own single-byte delimiter; empty when it does not apply.
ExportPassThrough CsvPassThrough(const ExportJob* job, const ExportColumns& columns, char16_t delimiter,
                                 bool quoteEmpty) {
  // Rows are scanned byte by byte for the delimiter, so it must be a single ASCII byte and the
  // same one in source and output.
  if (job->format != kExportCsv || columns.sanitizing || ExportDelimiter(job) != delimiter || delimiter >= 0x80)
    return {};
  // A column map is acceptable only if it leaves each column in its place. A map of 0, 1 over
  // wider rows passes here, but those rows then fail the field count and are not copied.
  if (job->columnMap)
    for (int64_t i = 0; i < columns.count; ++i)
      if (i >= job->columnCount || job->columnMap[i] != i) return {};
  const int64_t fields = columns.count;
  const char d = char(delimiter);
  // Captures copies only, so the function does not depend on the job or the columns staying alive.
  // It returns false before anything is written, which leaves the row free to be formatted the
  // ordinary way.
  return [fields, d, quoteEmpty](BufWriter* w, std::string_view row) {
    if (!CsvRowStandsAsItIs(row, d, fields, quoteEmpty)) return false;
    BufWriter_WriteBytes(w, row);
    BufWriter_WriteByte(w, '\n');
    return true;
  };
}

}  // namespace

std::u16string CsvQuoteHeaderName(std::u16string_view name, std::u16string_view delimiter) {
  return CsvQuoteField(name, delimiter);
}

// Tabs and line breaks would add columns or rows to the header, and this format writes no quotes
// around them, so they become spaces.
std::u16string TsvCleanHeaderName(std::u16string_view name) {
  std::u16string out = ReplaceLineBreaks(name);
  for (char16_t& c : out)
    if (c == u'\t') c = u' ';
  return out;
}

// A bare pipe would open another column and a line break would end the header, so the first is
// escaped and the second becomes a space.
std::u16string MarkdownEscapeHeaderName(std::u16string_view name) {
  std::u16string escaped;
  for (char16_t c : name) {
    if (c == u'|') escaped += u"\\|";
    else escaped.push_back(c);
  }
  return ReplaceLineBreaks(escaped);
}

// Uses the same test and escapes as WriteJsonStringField, so keys and values follow one set of
// rules.
std::u16string JsonQuoteString(std::u16string_view text) {
  std::u16string out = u"\"";
  for (char16_t c : text) {
    if (IsJsonSpecial(c)) AppendJsonEscape(out, c);
    else out.push_back(c);
  }
  out.push_back(u'"');
  return out;
}

std::u16string SqlExportIdentifier(std::u16string_view name) {
  return IsPlainSqlIdentifier(name) ? std::u16string(name) : SqlQuotedIdentifier(name);
}

// A name set in the job is used as it is. Otherwise the target's file name serves, without its
// last extension: "my data.v2.csv" gives my_data_v2, and ".csv" leaves nothing and gives
// exported_data. Other unusual characters may remain, since SqlExportIdentifier quotes the name
// where needed.
std::u16string ExportTableName(const ExportJob* job) {
  if (!job->tableName.empty()) return job->tableName;
  std::string_view path = job->targetPath;
  const size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path = path.substr(slash + 1);
  const size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) path = path.substr(0, dot);
  std::u16string name = Utf8ToUtf16(path);
  if (name.empty()) return u"exported_data";
  for (char16_t& c : name)
    if (c == u' ' || c == u'-' || c == u'.') c = u'_';
  return name;
}

void WriteCsvField(BufWriter* w, const FieldSpan& span, char16_t delimiter) {
  // A field quoted in the source stays quoted even if its text no longer needs it, so a quoted
  // empty value remains distinct from a bare one.
  bool needsQuotes = span.quoted != 0;
  for (int64_t i = 0; i < span.length && !needsQuotes; ++i) {
    const char16_t c = span.text[i];
    needsQuotes = c == delimiter || c == u'"' || c == u'\n' || c == u'\r';
  }
  if (!needsQuotes) {
    if (span.length > 0) Put(w, std::u16string_view(span.text, size_t(span.length)));
    return;
  }
  BufWriter_WriteByte(w, '"');
  // WriteSpan reduces a doubled quote of the source to one and this doubles it again, so the pair
  // comes out as a pair and not as four quotes.
  WriteSpan(
      w, span, [](char16_t c) { return c == u'"'; }, [&](char16_t) { PutAscii(w, "\"\""); });
  BufWriter_WriteByte(w, '"');
}

void WriteTsvField(BufWriter* w, const FieldSpan& span) {
  // Each tab, CR or LF becomes a space of its own. The quote case is there for doubled quotes in
  // quoted spans, which arrive although the test does not pick them.
  WriteSpan(
      w, span, [](char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r'; },
      [&](char16_t c) { BufWriter_WriteByte(w, c == u'"' ? '"' : ' '); });
}

void WriteJsonStringField(BufWriter* w, const FieldSpan& span) {
  BufWriter_WriteByte(w, '"');
  // Kept outside the loop so that its memory is reused from one escape to the next.
  std::u16string escape;
  WriteSpan(w, span, IsJsonSpecial, [&](char16_t c) {
    escape.clear();
    AppendJsonEscape(escape, c);
    Put(w, escape);
  });
  BufWriter_WriteByte(w, '"');
}

void WriteMarkdownField(BufWriter* w, const FieldSpan& span) {
  // A pipe inside a cell would be read as a column border and a break would end the row. Doubled
  // quotes from quoted spans come out as one.
  WriteSpan(
      w, span, [](char16_t c) { return c == u'|' || c == u'\n' || c == u'\r'; },
      [&](char16_t c) {
        if (c == u'|') PutAscii(w, "\\|");
        else BufWriter_WriteByte(w, c == u'"' ? '"' : ' ');
      });
}

// Chooses between NULL, a bare number and a quoted text by the trimmed value: blanks alone give
// NULL, " 42 " gives 42, "007" gives '007'. Ordinary text is written from the untrimmed span, so
// its outer spaces survive.
void WriteSqlLiteral(BufWriter* w, const FieldSpan& span) {
  const std::u16string_view t = TrimSpacesTabs(span);
  if (t.empty()) {
    PutAscii(w, "NULL");
    return;
  }
  // These words are data here, so they are quoted to keep SQL from reading them as keywords;
  // unlike other text they are written trimmed.
  if (t == u"NULL" || t == u"TRUE" || t == u"FALSE") {
    BufWriter_WriteByte(w, '\'');
    Put(w, t);
    BufWriter_WriteByte(w, '\'');
    return;
  }
  if (!HasLeadingZeroText(t) && IsExactSqlNumber(t)) {
    Put(w, t);
    return;
  }
  // A NUL cannot stand inside an SQL text (readers take the script as a C string), so the
  // literal is cut there and the NUL joined in as char(0): 'a' || char(0) || 'b'.
  BufWriter_WriteByte(w, '\'');
  WriteSpan(
      w, span, [](char16_t c) { return c == u'\'' || c == 0; },
      [&](char16_t c) { PutAscii(w, c == u'\'' ? "''" : c == 0 ? "' || char(0) || '" : "\""); });
  BufWriter_WriteByte(w, '\'');
}

// Returns 1 when the copy is committed, 0 on failure and 2 when canceled. Either flag may be null,
// and each cancels in its own way: the first at exactly 1, the second at anything but 0.
int CopyCsvFileForExport(const std::string& sourcePath, const std::string& targetPath,
                         const std::atomic<int64_t>* cancelFlag, const std::atomic<int>* alsoCanceled) {
  if (sourcePath.empty() || targetPath.empty()) return 0;
  int in;
  in = Platform_Files::OpenRegularForRead(sourcePath);
  if (in < 0) return 0;
  // A UTF-8 mark is not part of the data: a UTF-8 CSV is written without one.
  if (const int64_t mark = FileUtf8MarkLength(in)) ::lseek(in, off_t(mark), SEEK_SET);
  ExportTarget target;
  if (!OpenExportTarget(targetPath, target)) {
    ::close(in);
    return 0;
  }
  char* block = static_cast<char*>(std::malloc(kWriterBytes));
  // -1 means still copying. A failed allocation starts at 0, skips the loop and goes through the
  // same cleanup as a read error.
  int result = block ? -1 : 0;
  while (result < 0) {
    // Asked before every block, so a cancel waits for 65536 bytes at most.
    if ((cancelFlag && cancelFlag->load(std::memory_order_relaxed) == 1) ||
        (alsoCanceled && alsoCanceled->load(std::memory_order_relaxed) != 0)) {
      result = 2;
      break;
    }
    const ssize_t n = ::read(in, block, size_t(kWriterBytes));
    // A signal interrupted the read before it delivered data; this is no error, so the read is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = 0;
    else if (n == 0) result = 1;
    else if (!Platform_Files::WriteReplacement(target.pending, block, n).ok) result = 0;
  }
  std::free(block);
  ::close(in);
  if (result == 1 && ((cancelFlag && cancelFlag->load(std::memory_order_relaxed) == 1) ||
                      (alsoCanceled && alsoCanceled->load(std::memory_order_relaxed) != 0)))
    result = 2;  // canceled while the last block was written
  if (result == 1 && CommitExportTarget(target)) return 1;
  AbandonExportTarget(target);
  // A result still at 1 here means that the commit itself failed, so it is reported as a failure.
  return result == 1 ? 0 : result;
}

// Returns 1 when the target was committed, 0 on failure and 2 when canceled. Some failures also
// leave a sentence in the job's errorText. A format not set yet is taken from the target's name
// and stored in the job.
int WriteTextExport(ExportJob* job) {
  if (!job || job->targetPath.empty()) return 0;
  if (job->format <= 0) job->format = ExportFormatFromName(job->targetPath);
  // A plain CSV-to-CSV export is a byte copy; picking or reordering columns is not plain.
  // An intermediate CSV feeds the engine, which reads UTF-8 only.
  const int64_t encoding = job->intermediateCsv ? 1 : NormalizeEncodingId(job->encoding, 0);
  if (!job->session && !job->sourcePath.empty() && !job->rowList && job->format == kExportCsv && !job->intermediateCsv &&
      encoding == 1 && job->sanitizeRules.empty() && !job->ruleCodes && !job->columnMap && job->columnCount <= 0)
    return CopyCsvFileForExport(job->sourcePath, job->targetPath, &job->cancelFlag, &job->canceled);

  // From here on the pending target is open, so each way out must either commit it or go through
  // fail.
  ExportTarget target;
  if (!OpenExportTarget(job->targetPath, target)) return 0;
  BufWriter w;
  if (!BufWriter_Init(&w, target.pending.fd, kWriterBytes)) {
    BufWriter_Free(&w);
    AbandonExportTarget(target);
    return 0;
  }
  // Frees the writer before the target is abandoned, because the writer works on the target's
  // descriptor. It hands the result back so that a caller can clean up and return in one
  // statement.
  auto fail = [&](int result) {
    BufWriter_Free(&w);
    AbandonExportTarget(target);
    return result;
  };
  // A code page that cannot hold the data would put "?" in its place: the target stays as it was.
  auto refuseLossy = [&] {
    job->errorText = u"The data holds characters that " + EncodingDisplayName(encoding) +
                     u" cannot hold; choose UTF-8 or UTF-16, which hold every character.";
    return fail(0);
  };
  // Must come before the header, the first text that goes through the writer.
  if (!BufWriter_SetEncoding(&w, encoding)) return fail(0);
  ExportRowSource source(job);
  if (!source.Open()) return fail(0);

  const ExportColumns columns = PrepareExportColumns(job);
  if (!columns.error.empty()) {
    job->errorText = columns.error;
    return fail(0);
  }
  // An intermediate is always separated by commas, whatever the source uses; the row walk below
  // still gets the job's own delimiter.
  FormatWriter out(job->format, job->intermediateCsv ? u',' : ExportDelimiter(job), columns,
                   job->format == kExportSqlInsert ? ExportTableName(job) : std::u16string());
  out.quoteEmpty = job->intermediateCsv != 0;
  out.Header(&w, job->headerFlag != 0);

  // SQL INSERT stays on the row walk, because its statements depend on the count of rows before
  // and on knowing the last one.
  if (CanBatchExportRows(job, source) && job->format != kExportSqlInsert) {
    // The helpers share the format writer: no format but SQL INSERT keeps state between rows.
    const ExportPassThrough passThrough = CsvPassThrough(job, columns, out.delimiter, out.quoteEmpty);
    const int result = WriteExportRowsInBatches(
        job, source, columns,
        [&out](BufWriter* to, const std::vector<FieldSpan>& cells, int64_t) { out.Row(to, cells, false); },
        [&w](const ExportRowBatch& b) {
          return BufWriter_Write(&w, b.formatted.data(), int64_t(b.formatted.size())) && !w.error;
        },
        nullptr, passThrough ? &passThrough : nullptr);
    // A cancel keeps its 2; every other trouble, a failed flush among them, becomes 0.
    if (result != 1 || !BufWriter_Flush(&w) || w.error) return fail(result == 2 ? 2 : 0);
    // Asked only after the flush, so the answer covers the whole export.
    if (w.lossy) return refuseLossy();
    BufWriter_Free(&w);
    return CommitExportTargetUnlessCanceled(job, target);
  }

  int64_t written = 0;
  const ExportRowWalk walk =
      WalkExportRows(job, source, columns, ExportDelimiter(job), [&](const ExportRowSource::Row& row, bool last) {
        out.Row(&w, row.cells, last);
        ++written;
        // Between these points a write error goes unnoticed, so the walk may run up to 1000 rows
        // further; the check after the flush catches what remains.
        if (written % kProgressEvery != 0) return true;
        if (w.error) return false;
        ReportExportProgress(job, written);
        return true;
      });
  if (walk != ExportRowWalk::kDone) return fail(walk == ExportRowWalk::kCanceled ? 2 : 0);
  // Ends a statement left open if no row was announced as the last; otherwise it does nothing.
  out.CloseStatement(&w);
  if (!BufWriter_Flush(&w) || w.error) return fail(0);
  if (w.lossy) return refuseLossy();
  BufWriter_Free(&w);
  const int committed = CommitExportTargetUnlessCanceled(job, target);
  // The exact total is stored only once the file is in place. Progress reports come at multiples
  // of 1000, so 2500 rows would otherwise stop at 2000.
  if (committed == 1) job->rowsWritten.store(written, std::memory_order_relaxed);
  return committed;
}
