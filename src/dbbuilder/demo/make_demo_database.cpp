// quorvex_make_demo <sql file> <database file>: the build's maker of the demo database. It
// creates the DB Builder metadata in a new file, runs the committed SQL in one transaction and
// moves the finished file onto the target, so a failed run never leaves a half-made demo behind.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "core/text/text_utf.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorvex_make_demo <sql file> <database file>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream sql;
  sql << in.rdbuf();
  if (!in || sql.str().empty()) {
    std::fprintf(stderr, "quorvex_make_demo: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string target = argv[2];
  const std::string temp = target + ".making";
  for (const char* tail : {"", "-wal", "-shm", "-journal"}) unlink((temp + tail).c_str());
  sqlite3* db = nullptr;
  int result = Dbb::DbOpen(Utf8ToUtf16(temp), false, &db) == 0 ? 0 : 1;
  if (result == 0 && !Dbb::CreateDbbSchema(db, u"1.0.0")) result = 1;
  if (result == 0 && Dbb::DbExec(db, u"BEGIN;\n" + Utf8ToUtf16(sql.str()) + u"\nCOMMIT;") != 0) result = 1;
  if (result != 0) std::fprintf(stderr, "quorvex_make_demo: %s\n", Utf16ToUtf8(Dbb::DbErrorMessage(db)).c_str());
  if (result == 0) Dbb::DbExec(db, u"VACUUM;");
  Dbb::DbClose(db);
  if (result == 0 && std::rename(temp.c_str(), target.c_str()) != 0) result = 1;
  if (result != 0) unlink(temp.c_str());
  return result;
}
