// A database file as another program reads it: python3's sqlite3 module lists the integrity
// check, every table's CREATE text and every row with its rowid, each value with its storage
// class (text and blobs as hex, so bytes compare exactly), one line each: "ROW", the table's
// name (as a python literal), the rowid and the cells, separated by tabs. Two snapshots are equal exactly when the schema and every stored value are.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace DbbTest {

// Snapshots of several files from one python3 run, in order.
inline std::vector<std::string> PySnapshots(const std::vector<std::string>& paths) {
  static const char* script = R"PY(
import sqlite3, sys
def snapshot(path):
  c = sqlite3.connect(path)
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
          out.append('ROW\t' + repr(name) + '\t' + str(cells[0]) + '\t' + repr(tuple(cells[1:])))
  c.close()
  return '\n'.join(out)

print('\n=====\n'.join(snapshot(p) for p in sys.argv[1:]))
)PY";
  if (paths.empty()) return {};
  const std::string scriptPath = paths[0] + ".snapshot.py";
  if (FILE* f = fopen(scriptPath.c_str(), "w")) {
    fputs(script, f);
    fclose(f);
  }
  auto quoted = [](const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  };
  std::string command = "python3 " + quoted(scriptPath);
  for (const std::string& p : paths) command += " " + quoted(p);
  std::string out;
  if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  remove(scriptPath.c_str());
  std::vector<std::string> parts;
  const std::string marker = "\n=====\n";
  for (size_t from = 0;;) {
    const size_t at = out.find(marker, from);
    parts.push_back(out.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + marker.size();
  }
  for (std::string& part : parts)
    while (!part.empty() && part.back() == '\n') part.pop_back();
  while (parts.size() < paths.size()) parts.push_back(out);  // a failed run shows its output
  return parts;
}

inline std::string PySnapshot(const std::string& path) { return PySnapshots({path})[0]; }

}  // namespace DbbTest
