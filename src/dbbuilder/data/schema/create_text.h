// The parts of a CREATE TABLE statement as SQLite stores it in sqlite_master: each column
// definition split into its name, its declared type and its constraint clauses, the table
// constraints, and the table options after the closing parenthesis.
//
// A table rebuild writes the new definition from these parts, so everything the schema change
// leaves alone (UNIQUE, COLLATE, AUTOINCREMENT, CHECK, DEFAULT, REFERENCES, generated
// expressions, table constraints, WITHOUT ROWID, STRICT) is carried over as written. Comments
// are dropped; quoted identifiers, strings and nested parentheses are respected.
#pragma once

#include <string>
#include <vector>

namespace Dbb {

enum class ClauseKind { PrimaryKey, NotNull, Null, Unique, Check, Default, Collate, References, Generated };

struct ColumnClause {
  ClauseKind kind;
  std::u16string text;  // as written, a leading "CONSTRAINT name" included
};

struct ColumnDef {
  std::u16string name;  // unquoted
  std::u16string type;  // as written; "" for none
  std::vector<ColumnClause> clauses;
};

enum class TableConstraintKind { PrimaryKey, Unique, Check, ForeignKey };

struct TableConstraint {
  TableConstraintKind kind;
  std::u16string text;                  // as written
  std::vector<std::u16string> columns;  // key columns (PRIMARY KEY, UNIQUE, FOREIGN KEY), unquoted
  std::u16string parent;                // FOREIGN KEY: parent table
  std::vector<std::u16string> parentColumns;
};

struct CreateTableParts {
  std::vector<ColumnDef> columns;
  std::vector<TableConstraint> constraints;
  std::u16string options;  // after ")": "WITHOUT ROWID", "STRICT" ...
};

// False with *error set when the text is not a CREATE TABLE statement with a column list.
bool ParseCreateTable(const std::u16string& sql, CreateTableParts* parts, std::u16string* error);

// The parent table and columns of a REFERENCES clause.
void ParseReferences(const std::u16string& clause, std::u16string* parent, std::vector<std::u16string>* columns);

// The column definition as SQL: quoted name, type, clauses.
std::u16string ColumnDefSql(const ColumnDef& column);

}  // namespace Dbb
