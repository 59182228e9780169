// Form and widget trigger resolution; see form_triggers.h.
#include "dbbuilder/forms/triggers/form_triggers.h"

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

// A stored script's JavaScript: an action tree compiled, any other kind taken as it is.
std::u16string ScriptOfRow(DbStatement& query, const DbbActionTreeCompiler& compiler) {
  // Columns are read by position, so both queries that feed this function have to select kind
  // first and body second.
  const std::u16string kind = DbColumnText(query.get(), 0);
  const std::u16string body = DbColumnText(query.get(), 1);
  // A stored tree that fails to compile gives "" here, and the caller sees the same result as for
  // an empty script.
  return kind == u"action_tree" ? DBB_Form_CompileTrigger(body, compiler) : body;
}

// The stored script of that name: true with *script set when a row exists.
bool NamedScript(sqlite3* db, const std::u16string& name, const DbbActionTreeCompiler& compiler,
                 std::u16string* script) {
  DbStatement query(db, u"SELECT kind, body FROM _dbb_scripts WHERE script_name = ? LIMIT 1;", {name});
  // A statement that failed to prepare and a name with no row give the same false, with *script
  // left untouched; DBB_ResolveFormTrigger then treats the name as JavaScript.
  if (!query.ok() || !query.Row()) return false;
  *script = ScriptOfRow(query, compiler);
  // True means the row exists, not that it holds runnable code: an empty body or a tree that did
  // not compile still ends the search with "".
  return true;
}

// The first script bound to the trigger; several bindings resolve in the order they were stored.
std::u16string BoundScript(sqlite3* db, const std::u16string& prefix, std::string_view key, std::string_view altKey,
                           const DbbActionTreeCompiler& compiler) {
  const std::u16string alt = Utf8ToUtf16(std::string(altKey));
  // For prefix "orders", key "onOpen" and altKey "open" this matches bindings "open", "onOpen" and
  // "orders:open". Only altKey is tried with the prefix.
  DbStatement query(db,
                    u"SELECT kind, body FROM _dbb_scripts WHERE trigger_binding = ? OR trigger_binding = ? OR "
                    u"trigger_binding = ? ORDER BY rowid LIMIT 1;",
                    {alt, Utf8ToUtf16(std::string(key)), prefix + u":" + alt});
  if (!query.ok() || !query.Row()) return u"";
  return ScriptOfRow(query, compiler);
}

}  // namespace

std::u16string DBB_Form_CompileTrigger(const std::u16string& text, const DbbActionTreeCompiler& compiler) {
  // An empty std::function tests false, so a missing compiler returns before the log line is
  // reached.
  if (TrimBlanks(text).empty() || !compiler) return u"";
  std::u16string js, error;
  if (compiler(text, &js, &error)) return js;
  DbbLog(1, u"Action tree compilation error: " + error);
  return u"";
}

// Sources are tried in a fixed order: the layout member, then the database binding. An inline tree
// that yields no JavaScript falls through to the bound script, but a string member settles the
// answer, even when it is empty.
std::u16string DBB_ResolveFormTrigger(const DbbJson* root, sqlite3* db, const std::u16string& prefix,
                                      std::string_view key, std::string_view altKey,
                                      const DbbActionTreeCompiler& compiler) {
  const DbbJson* member = nullptr;
  if (root && root->is_object()) {
    auto it = root->find(std::string(key));
    // altKey is looked up only when key is absent. A key present with null or a number therefore
    // hides altKey and leads on to the bound script.
    if (it == root->end()) it = root->find(std::string(altKey));
    if (it != root->end()) member = &*it;
  }
  if (member && (member->is_array() || member->is_object())) {
    DbbJson copy;
    DBB_CopyJsonValue(*member, &copy);
    // The replace handler swaps invalid UTF-8 for the replacement character; the default handler
    // would throw from dump.
    const std::u16string js =
        DBB_Form_CompileTrigger(Utf8ToUtf16(copy.dump(-1, ' ', false, DbbJson::error_handler_t::replace)), compiler);
    if (!js.empty()) return js;
  } else if (member && member->is_string()) {
    const std::u16string s = Utf8ToUtf16(member->get<std::string>());
    const std::u16string_view trimmed = TrimBlanks(s);
    // A leading bracket or brace only suggests a tree, since JavaScript can begin the same way.
    // When compiling gives nothing, the text goes on to be tried as a script name and then
    // returned as JavaScript.
    if (!trimmed.empty() && (trimmed.front() == u'[' || trimmed.front() == u'{')) {
      const std::u16string js = DBB_Form_CompileTrigger(std::u16string(trimmed), compiler);
      if (!js.empty()) return js;
    }
    std::u16string stored;
    // The lookup uses the untrimmed string, so blanks around a name count in the comparison.
    if (db && NamedScript(db, s, compiler, &stored)) return stored;
    return s;
  }
  return db ? BoundScript(db, prefix, key, altKey, compiler) : u"";
}

}  // namespace Dbb
