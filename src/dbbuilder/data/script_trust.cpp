// The scripts question per open database; see script_trust.h.
#include "dbbuilder/data/script_trust.h"

#include <map>

#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/sql/db_access.h"

namespace Dbb {

namespace {

std::map<sqlite3*, bool>& Answers() {
  static std::map<sqlite3*, bool> answers;
  return answers;
}

}  // namespace

bool DbbScriptsAllowed(sqlite3* db) {
  if (!db) return true;
  auto& answers = Answers();
  if (auto it = answers.find(db); it != answers.end()) return it->second;
  if (DbFileName(db, u"main").empty()) return true;  // in memory: nobody else's scripts
  // Without a way to ask, nothing from the file runs unasked.
  const bool allowed = G_DbbAskYesNo && G_DbbAskYesNo(u"DB Builder", kDbbScriptsQuestion);
  answers[db] = allowed;
  return allowed;
}

void DbbScriptTrustAllow(sqlite3* db) {
  if (db) Answers()[db] = true;
}

void DbbScriptTrustForget(sqlite3* db) { Answers().erase(db); }

}  // namespace Dbb
