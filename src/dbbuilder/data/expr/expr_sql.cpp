// Expression to SQL (see expr_sql.h).
#include "dbbuilder/data/expr/expr_sql.h"

#include <cmath>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/data/expr/relationship_resolve.h"
#include "dbbuilder/data/sql/db_access.h"

namespace Dbb {

namespace {

struct Translator {
  const std::u16string& table;
  const std::vector<std::u16string>& columns;
  sqlite3* db;
  std::u16string error;

  bool Fail(std::u16string message) {
    error = std::move(message);
    return false;
  }

  std::u16string Literal(const ExprNode* n) {
    switch (n->valueKind) {
      case 1:
        return FormatIntU16(n->intValue);
      case 2:
        return ExprRealToSql(n->realValue);
      case 3: {
        std::u16string out = u"'";
        for (char16_t c : n->text) {
          if (c == u'\'') out += u'\'';
          out += c;
        }
        return out + u"'";
      }
      case 4:
        return n->intValue ? u"1" : u"0";
      default:
        return u"NULL";
    }
  }

  bool Field(const ExprNode* n, std::u16string& out) {
    const size_t dot = n->name.find(u'.');
    const std::u16string name = dot == std::u16string::npos ? n->name : n->name.substr(dot + 1);
    for (const std::u16string& column : columns)
      if (AsciiEqualIgnoreCase(column, name)) {
        out = QuoteSqlIdent(column);
        return true;
      }
    return Fail(u"Unknown column '" + n->name + u"' in table '" + table + u"'");
  }

  // The related table and the join condition of Rel::Field.
  bool Join(const ExprNode* rel, std::u16string& related, std::u16string& where) {
    std::u16string relatedColumn, localColumn, message;
    if (!ResolveRelationship(db, table, rel->relationship, &related, &relatedColumn, &localColumn, &message))
      return Fail(message);
    where = QuoteSqlIdent(related) + u"." + QuoteSqlIdent(relatedColumn) + u" = " + QuoteSqlIdent(table) + u"." +
            QuoteSqlIdent(localColumn);
    return true;
  }

  // "*" names no value: only COUNT can take it.
  bool RefuseStar(const ExprNode* rel) {
    return Fail(u"The field '*' of relationship '" + rel->relationship +
                u"' stands for whole records and is allowed only in COUNT (e.g. COUNT(" + rel->relationship + u"::*))");
  }

  bool RelField(const ExprNode* n, std::u16string& out) {
    if (n->field == u"*") return RefuseStar(n);
    std::u16string related, where;
    if (!Join(n, related, where)) return false;
    out = u"(SELECT " + QuoteSqlIdent(related) + u"." + QuoteSqlIdent(n->field) + u" FROM " + QuoteSqlIdent(related) +
          u" WHERE " + where + u" LIMIT 1)";
    return true;
  }

  bool Aggregate(const ExprNode* n, std::u16string& out) {
    const ExprNode* rel = n->args.empty() ? nullptr : n->args[0];
    if (!rel || rel->kind != Node_RelField)
      return Fail(u"Aggregate function '" + n->name +
                  u"' expects a relationship field reference (e.g. Relationship::Field)");
    const bool count = n->name == u"COUNT";
    if (rel->field == u"*" && !count) return RefuseStar(rel);
    std::u16string related, where;
    if (!Join(rel, related, where)) return false;
    const std::u16string from = u" FROM " + QuoteSqlIdent(related) + u" WHERE " + where + u")";
    if (count) {
      out = u"COALESCE((SELECT COUNT(*)" + from + u", 0)";
      return true;
    }
    const std::u16string column = QuoteSqlIdent(related) + u"." + QuoteSqlIdent(rel->field);
    if (n->name == u"SUM") {
      out = u"COALESCE((SELECT SUM(" + column + u")" + from + u", 0)";
      return true;
    }
    out = u"(SELECT " + n->name + u"(" + column + u")" + from;
    return true;
  }

  bool Children(const std::vector<const ExprNode*>& nodes, std::vector<std::u16string>& out) {
    for (const ExprNode* child : nodes) {
      std::u16string text;
      if (!Node(child, text)) return false;
      out.push_back(std::move(text));
    }
    return true;
  }

  static std::u16string Joined(const std::vector<std::u16string>& parts) {
    std::u16string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? u", " : u"") + parts[i];
    return out;
  }

  bool Call(const ExprNode* n, std::u16string& out) {
    const std::u16string name = AsciiUpperCopy(n->name);
    std::vector<std::u16string> a;
    if (!Children({n->args.begin(), n->args.end()}, a)) return false;
    if (name == u"ISEMPTY" && a.size() == 1) {
      out = u"((" + a[0] + u" IS NULL) OR (" + a[0] + u" = ''))";
    } else if (name == u"IF" && a.size() == 3) {
      out = u"(CASE WHEN " + a[0] + u" THEN " + a[1] + u" ELSE " + a[2] + u" END)";
    } else if ((name == u"LENGTH" || name == u"LEN") && a.size() == 1) {
      out = u"length(" + a[0] + u")";
    } else if (name == u"COALESCE" && a.size() == 1) {
      out = u"coalesce(" + a[0] + u", NULL)";  // the library's coalesce wants two arguments at least
    } else if (name == u"UPPER" || name == u"LOWER" || name == u"TRIM" || name == u"ROUND" || name == u"COALESCE" ||
               name == u"ABS" || name == u"MIN" || name == u"MAX") {
      out = AsciiLowerCopy(name) + u"(" + Joined(a) + u")";
    } else {
      return Fail(u"Function '" + n->name + u"' is not supported in SQL-generated columns");
    }
    return true;
  }

  bool Binary(const ExprNode* n, std::u16string& out) {
    static const char16_t* const kOps[] = {u" + ",  u" - ", u" * ",  u" / ", u" % ",  u" || ",  u" = ",
                                           u" <> ", u" < ", u" <= ", u" > ", u" >= ", u" AND ", u" OR "};
    std::vector<std::u16string> a;
    if (!Children({n->left, n->right}, a)) return false;
    if (n->op == Op_Div) {
      out = u"((CAST(" + a[0] + u" AS REAL)) / (" + a[1] + u"))";
      return true;
    }
    if (n->op < 0 || n->op > Op_Or) return Fail(u"Unrecognized AST node");
    out = u"(" + a[0] + kOps[n->op] + a[1] + u")";
    return true;
  }

  bool Node(const ExprNode* n, std::u16string& out) {
    if (!n) return Fail(u"Expression has no root node");
    const std::u16string no = n->negated ? u" NOT" : u"";
    std::vector<std::u16string> a;
    switch (n->kind) {
      case Node_Literal:
        out = Literal(n);
        return true;
      case Node_Field:
        return Field(n, out);
      case Node_Global:
        return Fail(u"Global variable '$$" + n->name + u"' is not supported in SQL-generated columns");
      case Node_System:
        return Fail(u"System variable '@" + n->name + u"' is not supported in SQL-generated columns");
      case Node_Unary:
        if (!Children({n->left}, a)) return false;
        out = n->op == Unary_Not ? u"(NOT (" + a[0] + u"))" : u"(-" + a[0] + u")";
        return true;
      case Node_Binary:
        return Binary(n, out);
      case Node_IsNull:
        if (!Children({n->left}, a)) return false;
        out = u"(" + a[0] + (n->negated ? u" IS NOT NULL)" : u" IS NULL)");
        return true;
      case Node_Like:
        if (!Children({n->left, n->right}, a)) return false;
        out = u"(" + a[0] + no + u" LIKE " + a[1] + u")";
        return true;
      case Node_Between:
        if (!Children({n->left, n->right, n->third}, a)) return false;
        out = u"(" + a[0] + no + u" BETWEEN " + a[1] + u" AND " + a[2] + u")";
        return true;
      case Node_In: {
        if (!Children({n->left}, a)) return false;
        std::vector<std::u16string> items;
        if (!Children({n->args.begin(), n->args.end()}, items)) return false;
        out = u"(" + a[0] + no + u" IN (" + Joined(items) + u"))";
        return true;
      }
      case Node_Call:
        return Call(n, out);
      case Node_RelField:
        return RelField(n, out);
      case Node_Aggregate:
        return Aggregate(n, out);
      default:
        return Fail(u"Unrecognized AST node");
    }
  }
};

}  // namespace

std::u16string ExprRealToSql(double value) {
  if (std::isnan(value)) return u"NULL";
  if (std::isinf(value)) return value > 0 ? u"9e999" : u"-9e999";  // the library reads these as infinities
  std::u16string text = FormatDoubleU16(value, 10);
  if (text.find(u'.') != std::u16string::npos) {
    while (!text.empty() && text.back() == u'0') text.pop_back();
    if (!text.empty() && text.back() == u'.') text.pop_back();
  }
  if (text == u"-0") text = u"0";
  return text;
}

bool ExprToSql(const ExprNode* node, const std::u16string& table, const std::vector<std::u16string>& columns,
               std::u16string& sqlOut, std::u16string* errorOut, sqlite3* db) {
  Translator t{table, columns, db, {}};
  std::u16string sql;
  if (!t.Node(node, sql)) {
    if (errorOut) *errorOut = t.error;
    return false;
  }
  sqlOut = std::move(sql);
  return true;
}

bool ExprCompiledToSql(const Expression* expr, const std::u16string& table, const std::vector<std::u16string>& columns,
                       std::u16string& sqlOut, std::u16string* errorOut, sqlite3* db) {
  sqlOut.clear();
  if (errorOut) errorOut->clear();
  std::u16string error;
  if (!expr) {
    error = u"Expression pointer is null";
  } else if (!expr->ok) {
    error = expr->error;
  } else if (!expr->root) {
    error = u"Expression has no root node";
  } else {
    return ExprToSql(expr->root, table, columns, sqlOut, errorOut, db);
  }
  if (errorOut) *errorOut = error;
  return false;
}

}  // namespace Dbb
