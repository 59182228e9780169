// The tables of FROM and JOIN clauses resolved to sessions; see sql_from_sources.h.
#include "sql/run/sql_from_sources.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "sql/run/sql_text_scan.h"
#include "sql/run/sql_query_text.h"

namespace {

// Splits the FROM and JOIN references out of a query and binds each name to an editor session.
// ParseSqlFromClause drives a Reader forward: ReadReference takes a name and alias at the current
// position, then ResolveSqlTableName looks for the session among the reserved words, the tab
// numbers, the open tabs and finally the disk. Names come from the normalised text and keywords
// from the blanked upper-case copy, so the two must stay aligned character for character. Sessions
// made for disk files belong to the caller's DetachedSessions, which must outlive the tables that
// point to them.
constexpr size_t npos = std::u16string_view::npos;

std::u16string_view WithoutEnclosingQuotes(std::u16string_view name) {
  // The size test keeps a lone quote character from counting as both its own opening and closing
  // quote.
  if (name.size() >= 2 && name.front() == name.back() && (name.front() == u'"' || name.front() == u'\'')) {
    return name.substr(1, name.size() - 2);
  }
  return name;
}

std::string_view FileNameOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Whether key names the file: its whole path exactly, or its file name with or without the
// extension ignoring ASCII case.
bool NamesFile(std::u16string_view key, const std::string& path) {
  if (path.empty()) return false;
  const std::u16string full = Utf8ToUtf16(path);
  if (key == full) return true;
  const std::u16string name = Utf8ToUtf16(FileNameOf(path));
  if (AsciiEqualIgnoreCase(key, name)) return true;
  const size_t dot = name.rfind(u'.');
  // Only the last extension is dropped: orders.csv.gz answers to "orders.csv" but not to "orders".
  // With dot > 0, a name such as ".csv" has no extension to drop, so an empty key can't match it.
  return dot != std::u16string::npos && dot > 0 && AsciiEqualIgnoreCase(key, std::u16string_view(name).substr(0, dot));
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void SetError(std::u16string* error, std::u16string text) {
  if (error) *error = std::move(text);
}

// Compares exactly, so the word must already be upper-cased.
bool IsOneOf(std::u16string_view word, std::initializer_list<std::u16string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// One reading pass over the query: positions are shared by the query, its normalised copy (the
// names come from there) and the upper-cased blanked copy (every decision is made there).
struct Reader {
  std::u16string norm;
  std::u16string upper;
  std::vector<bool> quoted;  // inside a quoted part (the quotes included)
  size_t pos = 0;

  explicit Reader(std::u16string_view query)
      : norm(NormalizeSqlWhitespace(query)), upper(AsciiUpperCopy(BlankSqlLiterals(query))), quoted(QuotedMask(query)) {}

  // A space inside quotes is part of the word, which lets Word() return 'my orders.csv' whole,
  // quotes included.
  bool SpaceAt(size_t i) const { return norm[i] == u' ' && !quoted[i]; }
  void SkipSpaces() {
    while (pos < norm.size() && SpaceAt(pos)) ++pos;
  }
  // The text from pos up to the next space outside quotes.
  std::u16string_view Word() {
    const size_t start = pos;
    while (pos < norm.size() && !SpaceAt(pos)) ++pos;
    return std::u16string_view(norm).substr(start, pos - start);
  }
  // The word must be a view into norm, not a copy: its offset there is found by pointer
  // subtraction and then applied to upper.
  std::u16string_view UpperOf(std::u16string_view word) const {
    return std::u16string_view(upper).substr(static_cast<size_t>(word.data() - norm.data()), word.size());
  }
};

struct Reference {
  std::u16string name;
  std::u16string alias;
  size_t nameStart = 0;  // where reading began (after the keyword)
};

// Leaves r.pos just after the name and its alias, where the search for the next JOIN resumes. The
// stop words are the keywords that may follow a table and so can't be read as an alias without AS.
Reference ReadReference(Reader& r, std::initializer_list<std::u16string_view> stopWords) {
  Reference ref;
  r.SkipSpaces();
  ref.nameStart = r.pos;
  if (r.pos < r.norm.size() && r.norm[r.pos] == u'"') {
    // A quoted name ends at the first lone quote; "" inside it stands for one quote.
    size_t at = r.pos + 1;
    for (;;) {
      const size_t close = r.norm.find(u'"', at);
      if (close == npos) {
        ref.name += r.norm.substr(at);
        r.pos = r.norm.size();
        return ref;
      }
      ref.name += r.norm.substr(at, close - at);
      // For "a""b" the first pass adds a, the doubled quote adds one quote, and the second pass
      // adds b, giving a"b.
      if (close + 1 < r.norm.size() && r.norm[close + 1] == u'"') {
        ref.name += u'"';
        at = close + 2;
        continue;
      }
      r.pos = close + 1;
      break;
    }
  } else {
    ref.name = std::u16string(r.Word());
  }
  const size_t beforeWord = r.pos;
  r.SkipSpaces();
  const std::u16string_view word = TrimBlanks(r.Word());
  const std::u16string_view upperWord = r.UpperOf(word);
  if (upperWord == u"AS") {
    r.SkipSpaces();
    ref.alias = std::u16string(TrimBlanks(r.Word()));
  } else if (!word.empty() && !IsOneOf(upperWord, stopWords)) {
    ref.alias = std::u16string(word);
  } else {
    // Without this step back, the JOIN of "FROM a JOIN b" would already be consumed and the
    // caller's search would miss the second table.
    r.pos = beforeWord;  // the word belongs to what follows
  }
  // Also covers an AS with nothing after it.
  if (ref.alias.empty()) ref.alias = DeriveSqlTableAlias(ref.name);
  return ref;
}

}  // namespace

DetachedSessions::~DetachedSessions() { Clear(); }

EditorSession* DetachedSessions::MakeForFile(const std::string& path) {
  // Only the path and table settings are filled in here; the file's content isn't read.
  EditorSession* s = new (std::nothrow) EditorSession;
  if (!s) return nullptr;
  ResetEditorSession(s);
  s->path = path;
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvFreezeHeader = 1;
  TableModeOf(s).CsvDelimiter = u",";
  sessions_.push_back(s);
  return s;
}

void DetachedSessions::Clear() {
  for (EditorSession* s : sessions_) FreeEditorSession(s);
  // Emptying the list keeps the destructor from freeing the same sessions again after an explicit
  // Clear.
  sessions_.clear();
}

std::u16string DeriveSqlTableAlias(std::u16string_view name) {
  std::u16string alias(WithoutEnclosingQuotes(name));
  for (char16_t& c : alias) {
    if (c == u'.' || c == u' ') c = u'_';
  }
  return alias;
}

EditorSession* ResolveSqlTableName(std::u16string_view name, EditorSession* session, std::u16string* error,
                                   DetachedSessions& detached) {
  // Trimmed inside the quotes as well as outside. Paths and messages use key, which keeps its
  // letter case; upper serves the reserved words and tab numbers.
  const std::u16string key(TrimBlanks(WithoutEnclosingQuotes(TrimBlanks(name))));
  const std::u16string upper = AsciiUpperCopy(key);
  if (key.empty()) {
    SetError(error, u"Empty table name in query");
    return nullptr;
  }
  if (session) {
    // Reserved words win over file names: with a session given, "data" means that session even if
    // another tab shows data.csv, which is still reachable as "data.csv".
    if (IsOneOf(upper, {u"CURRENT", u"THIS", u"ACTIVE", u"DATA", u"DATA_TABLE", u"ACTIVE_TABLE", u"T1", u"TABLE"})) {
      return session;
    }
    // Tested ahead of the tab list, so the query's own tab wins over an earlier tab with the same
    // file name.
    if (NamesFile(key, session->path)) return session;
  } else if (IsOneOf(upper, {u"CURRENT", u"THIS", u"ACTIVE"})) {
    if (G_SessionList.empty()) {
      SetError(error, u"No active tab found for '" + key + u"'");
      return nullptr;
    }
    return G_SessionList.front();
  }

  // A name of this form never falls through to the file lookups: "tab2" is the second tab even
  // when tab2.csv is open elsewhere, and "tab0" is an error.
  const bool tabNumber = upper.size() > 3 && upper.starts_with(u"TAB") &&
                         std::all_of(upper.begin() + 3, upper.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
  if (tabNumber) {
    const std::u16string_view digits = std::u16string_view(upper).substr(3);
    const int64_t count = static_cast<int64_t>(G_SessionList.size());
    // More digits than any tab count could need: out of range without overflowing.
    const std::optional<int64_t> number = digits.size() <= 9 ? ParseInt(digits) : std::nullopt;
    // Tab numbers count from 1, so tab3 is index 2.
    if (number && *number >= 1 && *number <= count) return G_SessionList[static_cast<size_t>(*number - 1)];
    SetError(error, u"Tab index '" + key + u"' out of range (open tabs: " + FormatIntU16(count) + u")");
    return nullptr;
  }

  for (EditorSession* tab : G_SessionList) {
    if (tab && NamesFile(key, tab->path)) return tab;
  }

  const std::string path = Utf16ToUtf8(key);
  // A relative path is taken from the process's working directory; a folder is refused.
  if (IsRegularFile(path)) {
    if (EditorSession* file = detached.MakeForFile(path)) return file;
  }
  SetError(error, u"Table '" + key + u"' not found. For unsaved tabs, use 'tab1', 'tab2', or 'current'.");
  return nullptr;
}

int ParseSqlFromClause(std::u16string_view query, EditorSession* session, std::vector<SqlTableRef>& tables,
                       DetachedSessions& detached, std::u16string* error, int* errorStart, int* errorLength) {
  tables.clear();
  if (errorStart) *errorStart = 0;
  if (errorLength) *errorLength = 0;
  Reader r(query);
  const size_t from = r.upper.find(u" FROM ");
  if (from == npos) {
    SetError(error, u"Query missing FROM clause");
    if (errorStart) *errorStart = 1;
    if (errorLength) *errorLength = static_cast<int>(query.size());
    return 0;
  }

  // Resolves one reference and appends it, or sets the stretch to mark.
  auto take = [&](const Reference& ref, size_t fallbackPosition) {
    EditorSession* s = ResolveSqlTableName(ref.name, session, error, detached);
    if (!s) {
      const size_t found = std::u16string_view(query).find(ref.name);
      // A name with a doubled quote was unescaped while reading and may not occur in the query in
      // that form; the mark then starts where reading began.
      const size_t at = !ref.name.empty() && found != npos ? found : fallbackPosition;
      if (errorStart) *errorStart = static_cast<int>(at + 1);
      if (errorLength) *errorLength = static_cast<int>(ref.name.size());
      return false;
    }
    SqlTableRef table;
    table.tableName = ref.name;
    table.alias = ref.alias;
    table.session = s;
    tables.push_back(std::move(table));
    return true;
  };

  // Six characters cover FROM and the space on each side: in "SELECT * FROM orders" the match is
  // at 8 and reading starts at 14. An unknown orders is reported as start 15, length 6.
  r.pos = from + 6;
  const Reference first = ReadReference(
      r, {u"JOIN", u"INNER", u"LEFT", u"RIGHT", u"FULL", u"CROSS", u"WHERE", u"GROUP", u"ORDER", u"LIMIT"});
  if (!take(first, from + 6)) return 0;
  // Words between two references, such as LEFT or an ON condition, are passed over by the search.
  // Each pass starts beyond the previous JOIN, so the loop ends.
  for (size_t join = FindSqlWord(r.upper, u"JOIN", r.pos); join != npos; join = FindSqlWord(r.upper, u"JOIN", r.pos)) {
    r.pos = join + 4;
    const Reference ref = ReadReference(r, {u"ON", u"JOIN", u"INNER", u"LEFT", u"RIGHT", u"FULL", u"CROSS", u"WHERE",
                                            u"GROUP", u"ORDER", u"LIMIT"});
    if (!take(ref, ref.nameStart)) return 0;
  }
  return 1;
}
