// Recognising DB Builder database files (see dbb_database_file.h).
#include "dbbuilder/data/dbb_database_file.h"

#include <sys/stat.h>

#include <cstring>

#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/sql/db_access.h"

namespace Dbb {

namespace {

constexpr size_t kMinBytes = 100;  // the SQLite file header

std::u16string LowerExtension(const std::u16string& path) {
  const size_t slash = path.find_last_of(u'/');
  const size_t dot = path.find_last_of(u'.');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return u"";
  return Utf16ToLower(std::u16string_view(path).substr(dot + 1));
}

bool ValidPageSize(unsigned size) {
  if (size == 1) return true;  // 65536
  return size >= 512 && size <= 32768 && (size & (size - 1)) == 0;
}

bool LooksLikeSqliteHeader(const unsigned char (&head)[kMinBytes]) {
  if (std::memcmp(head, "SQLite format 3\0", 16) != 0) return false;
  if (!ValidPageSize(unsigned(head[16]) << 8 | head[17])) return false;
  return head[21] == 64 && head[22] == 32 && head[23] == 32;
}

}  // namespace

bool IsDbbDatabaseFile(const std::u16string& path) {
  const std::u16string ext = LowerExtension(path);
  if (ext != u"sqlite" && ext != u"db" && ext != u"sqlite3") return false;
  const std::string p = Utf16ToUtf8(path);
  struct stat st {};
  if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < int64_t(kMinBytes)) return false;
  // Everything is read through SQLite, never through a descriptor of our own: the file may be the
  // database a connection of this process holds, and closing any other descriptor of it would
  // drop that connection's locks. SQLite keeps its own descriptors open while locks are held.
  sqlite3* db = nullptr;
  bool found = false;
  unsigned char head[kMinBytes];
  if (DbOpenImmutable(path, &db) == kDbOk && DbReadMainFileHead(db, head, int(kMinBytes)) && LooksLikeSqliteHeader(head)) {
    // The schema of a DB Builder file is larger than one page, so the entry of _dbb_meta is
    // rarely on the first page: ask the schema itself, without locks or side files.
    int rc = kDbOk;
    found = DbQueryInt(db, u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '_dbb_meta';", 0, &rc) > 0 &&
            rc == kDbOk;
  }
  DbClose(db);
  return found;
}

}  // namespace Dbb
