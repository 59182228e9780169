// The tables a query names in its FROM and JOIN clauses, each bound to the session whose rows
// the analytical engine will read.
//
// A table name is a word for the tab the query came from (current, this, active, data,
// data_table, active_table, t1, table), a tab number (tab1, tab2 …, in tab order), the file name
// (with or without extension) or full path of an open tab, or the path of a file on disk. Full
// paths compare exactly, as the file system does; file names ignore ASCII letter case, as SQL
// names do. The first tab in tab order wins.
//
// Every scan runs on the copy of the query with its quoted parts blanked (BlankSqlLiterals), so
// a " FROM " or "JOIN" inside a string literal is never read as a keyword; the names themselves
// are taken from the query at the same positions. GUI thread (reads the session list).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sql/run/sql_source_rewrite.h"

struct EditorSession;

// Sessions made for files named by path (not tabs, not in the session list): owned here and
// freed with the holder.
class DetachedSessions {
 public:
  DetachedSessions() = default;
  DetachedSessions(const DetachedSessions&) = delete;
  DetachedSessions& operator=(const DetachedSessions&) = delete;
  ~DetachedSessions();
  // A reset session for the file: table mode on, frozen header, delimiter ",". Null when memory ran out.
  EditorSession* MakeForFile(const std::string& path);
  void Clear();

 private:
  std::vector<EditorSession*> sessions_;
};

// The session the name stands for, or null with the message in *error (when given). File
// sessions are made in `detached`.
EditorSession* ResolveSqlTableName(std::u16string_view name, EditorSession* session, std::u16string* error,
                                   DetachedSessions& detached);

// Fills tables (cleared first) with the FROM table and then each JOIN table, left to right,
// each with its name, alias and session. 1 on success; 0 with the message and the stretch of the
// query to mark (1-based start, length; both 0 on entry) on failure, the tables read so far kept.
int ParseSqlFromClause(std::u16string_view query, EditorSession* session, std::vector<SqlTableRef>& tables,
                       DetachedSessions& detached, std::u16string* error, int* errorStart, int* errorLength);

// The alias a table gets when none is written: one pair of enclosing quotes removed, every "."
// and space made "_" (orders.csv gives orders_csv).
std::u16string DeriveSqlTableAlias(std::u16string_view name);
