// Lookups of a form's tables; see table_lookups.h.
#include "dbbuilder/forms/lookup/table_lookups.h"

#include "core/text/ascii_text.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {


// Answers lookup questions with short SQL statements built from quoted identifiers. The two
// choosers read the table's columns through TableColumns and pick one by key position, metadata,
// name or type. The row readers share LookupSelect and ReadRows, which must agree on the result
// order: key first, display second. Nothing is cached, so each call sees the table as it is then.
struct TableColumn {
  std::u16string name;
  std::u16string type;  // upper-cased
  int64_t key = 0;      // position in the primary key, 0 outside it
};

// Reads fields 1, 2 and 5 of table_info: name, declared type and key position. An unknown table
// yields no rows, hence an empty list.
std::vector<TableColumn> TableColumns(sqlite3* db, std::u16string_view table) {
  std::vector<TableColumn> out;
  DbStatement s(db, u"PRAGMA table_info(" + QuoteSqlIdent(table) + u");");
  while (s.Row())
    out.push_back({DbColumnText(s.get(), 1), AsciiUpperCopy(DbColumnText(s.get(), 2)), DbColumnInt(s.get(), 5)});
  return out;
}

std::vector<DbbLookupRow> ReadRows(DbStatement& s) {
  std::vector<DbbLookupRow> rows;
  while (s.Row()) rows.push_back({DbColumnText(s.get(), 0), DbColumnText(s.get(), 1)});
  return rows;
}

std::u16string LookupSelect(std::u16string_view table, std::u16string_view key, std::u16string_view display) {
  return u"SELECT " + QuoteSqlIdent(key) + u", " + QuoteSqlIdent(display) + u" FROM " + QuoteSqlIdent(table);
}

}  // namespace

// Takes the first key member in column order, not in key order: for columns a, b with PRIMARY KEY
// (b, a) the answer is a.
std::u16string DBB_PrimaryKeyColumn(sqlite3* db, std::u16string_view table) {
  if (db)
    for (const TableColumn& c : TableColumns(db, table))
      if (c.key >= 1) return c.name;
  return u"id";
}

std::u16string DBB_ChooseDisplayColumn(sqlite3* db, std::u16string_view table, std::u16string_view fallback) {
  if (!db || table.empty()) return std::u16string(fallback);
  const std::vector<TableColumn> columns = TableColumns(db, table);
  if (HasDbbMetadata(db)) {
    DbStatement s(db, u"SELECT display_name FROM _dbb_tables WHERE table_name = ?;");
    DbBindText(s.get(), 1, table);
    if (s.Row()) {
      const std::u16string name = DbColumnText(s.get(), 0);
      // A stored name that matches no column, ignoring ASCII case, is passed over and the search
      // goes on below.
      if (!name.empty())
        for (const TableColumn& c : columns)
          if (AsciiLowerCopy(c.name) == AsciiLowerCopy(name)) return name;
    }
  }
  static const char16_t* const kPreferred[] = {u"name",     u"title",     u"label", u"description",
                                                u"company",  u"customer_name", u"username", u"email",
                                                u"code",     u"full_name", u"item_name", u"product_name"};
  // The word list is the outer loop, so word order beats column order: with columns code and
  // title, title wins because its word comes earlier.
  for (const char16_t* preferred : kPreferred)
    for (const TableColumn& c : columns)
      if (AsciiLowerCopy(c.name).find(preferred) != std::u16string::npos) return c.name;
  // An empty declared type counts as text, and VARCHAR(40) matches through CHAR.
  for (const TableColumn& c : columns)
    if (c.key == 0 && (c.type.empty() || c.type.find(u"TEXT") != std::u16string::npos ||
                       c.type.find(u"CHAR") != std::u16string::npos))
      return c.name;
  return std::u16string(fallback);
}

bool DBB_TableHasManyRows(sqlite3* db, std::u16string_view table) {
  if (!db || table.empty()) return false;
  // The SQL texts spell the limits as literals; changing a constant stops the build here until the
  // statements follow.
  static_assert(kDbbLookupComboLimit == 200 && kDbbLookupSearchLimit == 50, "the statements' limits");
  // With 200 rows the offset skips them all and the answer is false; row 201 makes it true.
  DbStatement s(db, u"SELECT 1 FROM " + QuoteSqlIdent(table) + u" LIMIT 1 OFFSET 200;");
  return s.Row();
}

std::vector<DbbLookupRow> DbbLookupComboRows(sqlite3* db, std::u16string_view table, std::u16string_view keyColumn,
                                             std::u16string_view displayColumn) {
  if (!db) return {};
  DbStatement s(db, LookupSelect(table, keyColumn, displayColumn) + u" ORDER BY " + QuoteSqlIdent(displayColumn) +
                        u" LIMIT 200;");
  return ReadRows(s);
}

std::vector<DbbLookupRow> DbbLookupSearchRows(sqlite3* db, std::u16string_view table, std::u16string_view keyColumn,
                                              std::u16string_view displayColumn, std::u16string_view search) {
  if (!db) return {};
  const std::u16string order = u" ORDER BY " + QuoteSqlIdent(displayColumn) + u" LIMIT 50;";
  // Trimming only decides whether the search is blank; the text bound below keeps its outer
  // blanks, so they take part in the match.
  if (TrimBlanks(search).empty()) {
    DbStatement s(db, LookupSelect(table, keyColumn, displayColumn) + order);
    return ReadRows(s);
  }
  DbStatement s(db, LookupSelect(table, keyColumn, displayColumn) + u" WHERE " + QuoteSqlIdent(displayColumn) +
                        u" LIKE ?" + order);
  DbBindText(s.get(), 1, u"%" + std::u16string(search) + u"%");
  return ReadRows(s);
}

}  // namespace Dbb
