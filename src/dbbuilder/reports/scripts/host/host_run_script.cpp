// Called scripts; see host_run_script.h.
#include "dbbuilder/reports/scripts/host/host_run_script.h"

#include "core/text/ascii_text.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/forms/script/form_script_slots.h"
#include "dbbuilder/reports/scripts/action_compiler.h"
#include "dbbuilder/reports/scripts/host/host_records.h"
#include "dbbuilder/reports/scripts/host/script_host.h"

namespace Dbb {

namespace {

// The run's own table source comes first. Only a form run without one asks the form for its
// related table source, so a list run without a source gets null and the caller stops there.
sqlite3* RunDatabase(DbbScriptHost* h) {
  DbbTableSource* ts = h->tableSource;
  if (!ts && h->form && G_DbbFormScript.formRelatedTableSource)
    ts = G_DbbFormScript.formRelatedTableSource(h->form);
  return ts ? ts->DbbTableSource_Database() : nullptr;
}

}  // namespace

int DBB_RunScriptByName(void* host, const char* scriptName) {
  DbbScriptHost* h = static_cast<DbbScriptHost*>(host);
  const std::u16string name = DbbHostText(scriptName);
  if (!h || name.empty()) return -1;
  sqlite3* db = RunDatabase(h);
  if (!db) return -1;
  std::u16string kind, body;
  {
    // The inner block ends the statement's life before the called script runs, so this read of
    // _dbb_scripts is not still open while that script changes the database.
    DbStatement q(db, u"SELECT kind, body FROM _dbb_scripts WHERE script_name = ? LIMIT 1;", {name});
    if (!q.ok() || !q.Row()) {
      DbbHostFailed(h, u"Script not found: '" + name + u"'.");
      return -1;
    }
    // Case and outer spaces do not count: a stored " Action_Tree " still passes the test below.
    kind = AsciiLowerCopy(TrimSpaces(DbColumnText(q.get(), 0)));
    body = DbColumnText(q.get(), 1);
  }
  if (kind != u"action_tree") {
    DbbHostFailed(h, u"Unsupported script kind for '" + name + u"'.");
    return -2;
  }
  std::u16string compiled, error;
  if (!DBB_CompileActionTreeToJS(body, &compiled, &error, 0, nullptr)) {
    DbbHostFailed(h, error);
    return -3;
  }
  if (!h->context) return -4;
  std::u16string result;
  // Evaluates in the caller's own context and sets no new time limit here. On failure `result`
  // holds the exception text, which becomes the last error.
  if (!DBB_EvalScript(h->context, DBB_WrapScriptBody(compiled), &result)) {
    DbbHostFailed(h, result);
    return -4;
  }
  // Also empties an error left by a callback inside the called script: if that script ran to its
  // end, the caller reads no last error.
  DbbHostSucceeded(h);
  return 1;
}

}  // namespace Dbb
