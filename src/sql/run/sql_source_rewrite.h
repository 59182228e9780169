// Turning the tables a query names into the analytical engine's file readers.
//
// The SQL bar's runner lists the tables of a query's FROM and JOIN clauses as SqlTableRef records
// (its FROM parser resolves each to a tab or a file). Before the query runs, the columns its join
// conditions compare are marked to be read as text (so 007 and 7 stay different keys), and each
// table reference is replaced by a read_csv(...) or read_parquet(...) call on its file, keeping
// the alias: "FROM orders o" becomes "FROM read_csv('/data/orders.csv', ...) AS o".
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct EditorSession;

// How the engine reads a table's file.
enum class SqlSourceKind { Csv, Parquet, Ndjson };

// One table named in a query's FROM or JOIN clause.
struct SqlTableRef {
  std::u16string tableName;                // as written in the query
  std::u16string alias;                    // as written, or derived by the FROM parser
  EditorSession* session = nullptr;        // the tab (or detached file session) that supplies the rows
  std::u16string filePath;                 // the file the engine reads
  bool isTemporary = false;                // filePath is a temporary CSV copy of the session's text
  SqlSourceKind kind = SqlSourceKind::Csv;
  std::u16string delimiter;                // CSV only; "" or "," writes no delimiter option
  std::vector<std::u16string> textColumns;  // columns read as VARCHAR, in the order added
};

// Adds the column to the text-column lists of the tables whose alias or name is the qualifier
// (every table for an empty one), once per table ignoring letter case.
void AddSqlTextColumn(std::u16string_view qualifier, std::u16string_view column, std::vector<SqlTableRef>& tables);

// Adds the columns compared by "ON a.x = b.y AND ..." conditions to the text-column lists of
// the tables their qualifiers name (an unqualified column goes to every table), once per table
// ignoring letter case.
void CollectJoinKeyColumns(std::u16string_view query, std::vector<SqlTableRef>& tables);

// "types={'a': 'VARCHAR', 'b': 'VARCHAR'}", or "" for no columns.
std::u16string BuildReadCsvTypesClause(const std::vector<std::u16string>& columns);

// "read_parquet('<path>')", "read_json('<path>', format='newline_delimited')" or
// "read_csv('<path>', auto_detect=true, null_padding=true,
// header=true[, delim='<d>'][, types={...}])".
std::u16string BuildSqlSourceExpr(const SqlTableRef& table);
// The same with the header option's value given ("1" or "0" on the one-source road).
std::u16string BuildSqlSourceExprWithHeader(const SqlTableRef& table, std::u16string_view headerValue);

// The query with every "FROM/JOIN <table> [[AS] <alias>]" of the listed tables replaced by
// "FROM/JOIN <source expression> AS <alias>". Only whole names are replaced (a table t never
// matches the start of t2), and text already put in place is never matched again.
std::u16string RewriteFromJoinSources(std::u16string_view query, const std::vector<SqlTableRef>& tables);
