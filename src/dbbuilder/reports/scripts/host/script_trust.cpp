// The once-per-file question before a database's scripts run; see script_trust.h.
#include "dbbuilder/reports/scripts/host/script_trust.h"

#include <sys/stat.h>

#include <map>
#include <string>
#include <utility>

#include "core/text/text_utf.h"
#include "dbbuilder/data/dbb_log.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/sql/db_access.h"

namespace Dbb {

namespace {

using FileKey = std::pair<uint64_t, uint64_t>;  // device, inode

// The map is built on the first call, so it does not depend on the order in which static objects
// are set up.
std::map<FileKey, bool>& Answers() {
  static std::map<FileKey, bool> answers;
  return answers;
}

// "/data/shop.db" gives "shop.db"; a path without a slash comes back whole.
std::u16string BaseName(const std::u16string& path) {
  const size_t slash = path.find_last_of(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool DbbFileScriptsAllowed(sqlite3* db) {
  // This answer is not stored, so a question box installed later is still used for the same file.
  if (!db || !G_DbbAskYesNo) return true;
  const std::u16string path = DbFileName(db, u"main");
  struct stat st {};
  if (path.empty() || ::stat(Utf16ToUtf8(path).c_str(), &st) != 0) return true;  // in memory: nobody else's
  // Two paths that lead to the same file, such as a symbolic link and its target, share one
  // answer.
  const FileKey key{uint64_t(st.st_dev), uint64_t(st.st_ino)};
  auto it = Answers().find(key);
  if (it != Answers().end()) return it->second;
  const bool allowed =
      G_DbbAskYesNo(u"DB Builder", u"The database '" + BaseName(path) + u"' contains scripts. Allow them to run?");
  // A refusal is stored too, so the user is not asked again at each later run.
  Answers()[key] = allowed;
  return allowed;
}

bool (*G_DbbHostScriptsAllowed)(sqlite3* db) = nullptr;

bool DbbHostScriptsAllowed(sqlite3* db) {
  // An installed hook replaces the file question completely; its answers do not enter the map
  // above.
  return G_DbbHostScriptsAllowed ? G_DbbHostScriptsAllowed(db) : DbbFileScriptsAllowed(db);
}

void DbbForgetScriptTrust() { Answers().clear(); }

}  // namespace Dbb
