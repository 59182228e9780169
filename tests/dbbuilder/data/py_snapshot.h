// A database file as another program reads it: python3's sqlite3 module lists the integrity
// check, every table's CREATE text and every row with its rowid, each value with its storage
// class (text and blobs as hex, so bytes compare exactly). Two snapshots are equal exactly when
// the schema and every stored value are.
#pragma once

#include <cstdio>
#include <string>

namespace DbbTest {

inline std::string PySnapshot(const std::string& path) {
  static const char* script = R"PY(
import sqlite3, sys
c = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)
c.text_factory = lambda b: b.decode('utf-8', 'backslashreplace')
q = lambda n: '"' + n.replace('"', '""') + '"'
out = ['integrity ' + str(c.execute('pragma integrity_check').fetchone()[0])]
for kind, name, sql in c.execute("select type, name, sql from sqlite_master where name not like 'sqlite_%' order by type, name").fetchall():
    out.append(repr((kind, name, sql)))
    if kind != 'table':
        continue
    cols = [r[1] for r in c.execute('pragma table_xinfo(' + q(name) + ')')]
    each = ', '.join('typeof(%s), hex(%s), %s' % (q(x), q(x), q(x)) for x in cols)
    try:
        rows = c.execute('select rowid, ' + each + ' from ' + q(name) + ' order by rowid').fetchall()
    except sqlite3.OperationalError:
        rows = sorted(c.execute('select 0, ' + each + ' from ' + q(name)).fetchall(), key=repr)
    for row in rows:
        cells = [row[0]]
        for i in range(1, len(row), 3):
            cells.append((row[i], row[i + 1]) if row[i] in ('text', 'blob') else (row[i], row[i + 2]))
        out.append(repr(tuple(cells)))
print('\n'.join(out))
)PY";
  const std::string scriptPath = path + ".snapshot.py";
  if (FILE* f = fopen(scriptPath.c_str(), "w")) {
    fputs(script, f);
    fclose(f);
  }
  auto quoted = [](const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  };
  std::string out;
  if (FILE* p = popen(("python3 " + quoted(scriptPath) + " " + quoted(path) + " 2>&1").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  remove(scriptPath.c_str());
  return out;
}

}  // namespace DbbTest
