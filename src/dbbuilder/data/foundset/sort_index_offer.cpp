// The index offer after a slow sort (see sort_index_offer.h).
#include "dbbuilder/data/foundset/sort_index_offer.h"

#include <sqlite3.h>

#include "core/text/number_text.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/foundset/found_set_count.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

std::u16string Underscored(std::u16string text) {
  for (char16_t& c : text)
    if (c == u' ') c = u'_';
  return text;
}

// A LIKE pattern matching the text anywhere, its own % and _ taken literally.
std::u16string ContainsPattern(const std::u16string& text) {
  std::u16string out = u"%";
  for (char16_t c : text) {
    if (c == u'%' || c == u'_' || c == u'\\') out += u'\\';
    out += c;
  }
  return out + u"%";
}

bool IndexMentioningColumn(sqlite3* db, const std::u16string& table, const std::u16string& column) {
  // Only the column list counts: every offered index's own name begins with "idx".
  DbStatement s(db,
                u"SELECT 1 FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE AND "
                u"substr(sql, instr(sql, '(')) LIKE ? ESCAPE '\\';",
                {table, ContainsPattern(column)});
  return s.Row();
}

}  // namespace

std::u16string SortIndexName(const std::u16string& table, const std::u16string& column) {
  return u"idx_" + Underscored(table) + u"_" + Underscored(column);
}

int OfferSortIndex(sqlite3* db, const std::u16string& table, const std::u16string& column, int64_t elapsedMs,
                   int64_t window) {
  if (!db || table.empty() || column.empty() || elapsedMs < kFoundSetIndexOfferMs || window == 0) return 0;
  if (DbIsReadOnly(db, u"main") || IndexMentioningColumn(db, table, column)) return 0;
  if (DbExec(db, DbbMetaTableSql(u"_dbb_settings")) != SQLITE_OK) return 0;
  const std::u16string key = u"index_offer." + table + u"." + column;
  {
    DbStatement seen(db, u"SELECT setting_val FROM _dbb_settings WHERE setting_key = ?;", {key});
    if (seen.Row() || seen.code() != 0) return 0;
  }
  bool yes = window == -1;
  if (!yes) {
    if (!G_DbbAskYesNo) return 0;
    yes = G_DbbAskYesNo(u"DB Builder - Index Recommendation",
                        u"Sorting '" + table + u"' by '" + column + u"' took " + FormatIntU16(elapsedMs) +
                            u" ms.\r\n\r\nWould you like to create an index on this column?\r\n\r\nTrade-offs:\r\n  + "
                            u"Faster repeat sorts and searches (< 10 ms)\r\n  - Slightly larger database file\r\n  - "
                            u"Marginally slower bulk inserts");
  }
  if (!yes) {
    SetDbbSetting(db, key, u"declined");
    return 0;
  }
  const std::u16string name = SortIndexName(table, column);
  if (DbExec(db, u"CREATE INDEX IF NOT EXISTS " + QuoteSqlIdent(name) + u" ON " + QuoteSqlIdent(table) + u" (" +
                     QuoteSqlIdent(column) + u");") != SQLITE_OK)
    return 0;
  SetDbbSetting(db, key, u"accepted");
  return 1;
}

}  // namespace Dbb
