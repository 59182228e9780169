// Find requests to SQL: one condition per criterion, AND within a request, OR between requests.
#include "dbbuilder/data/expr/find_requests.h"

#include <cmath>
#include <limits>

#include "core/text/number_text.h"
#include "core/text/text_case.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"

namespace Dbb {

namespace {

// Builds a parameterised SQL condition in three layers: criterion, request, list of requests. The
// criterion layer picks an operator from the leading characters and the declared type, and writes
// "?" for the value. The request layer walks the table's columns and joins their conditions with
// AND, and the top layer joins the requests with OR. At each layer the parameters are appended in
// the same order as the SQL text, because they are matched to the "?" by position alone.
std::u16string NormalType(std::u16string_view declType) { return Utf16ToUpper(TrimSpaces(declType)); }

bool Has(std::u16string_view text, std::u16string_view part) { return text.find(part) != std::u16string_view::npos; }

bool NumericType(std::u16string_view t) {
  return Has(t, u"INT") || Has(t, u"REAL") || Has(t, u"FLOAT") || Has(t, u"DOUB") || Has(t, u"NUM");
}
bool DateType(std::u16string_view t) { return Has(t, u"DATE") || Has(t, u"TIME"); }

bool IsBlank(std::u16string_view text) { return TrimSpaces(text).empty(); }

// The search resumes behind the inserted text, so a replacement that itself contains the searched
// text cannot loop.
std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to) {
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The leading real of a value, with the spelled-out infinities and NaN a user may type.
double LeadingReal(std::u16string_view value) {
  // These spellings are case-sensitive prefixes and are tested before the general number parser;
  // text after them is ignored.
  const std::u16string_view v = TrimSpaces(value);
  if (v.starts_with(u"+Infinity") || v.starts_with(u"Infinity")) return std::numeric_limits<double>::infinity();
  if (v.starts_with(u"-Infinity")) return -std::numeric_limits<double>::infinity();
  if (v.starts_with(u"NaN")) return std::numeric_limits<double>::quiet_NaN();
  return LeadingDouble(v);
}

void AddTextParam(std::vector<SqlParam>* params, std::u16string text) {
  SqlParam p;
  p.kind = 3;
  p.text = std::move(text);
  params->push_back(std::move(p));
}

// out gets Q + op with the value (trimmed) bound by the column's type.
void Compare(FindCriterionSql* out, const std::u16string& q, std::u16string_view op, std::u16string_view value,
             std::u16string_view declType) {
  out->sql = q + u" " + std::u16string(op) + u" ?";
  AddFindParam(&out->params, TrimSpaces(value), declType);
}

void Like(FindCriterionSql* out, const std::u16string& q, std::u16string_view op, std::u16string pattern) {
  out->sql = q + u" " + std::u16string(op) + u" ?";
  AddTextParam(&out->params, std::move(pattern));
}

}  // namespace

bool IsNumericDeclType(std::u16string_view declType) { return NumericType(NormalType(declType)); }

bool IsNumericOrDateDeclType(std::u16string_view declType) {
  const std::u16string t = NormalType(declType);
  return NumericType(t) || DateType(t);
}

bool IsDateDeclType(std::u16string_view declType) { return DateType(NormalType(declType)); }

bool IsBoolOrChoiceDeclType(std::u16string_view declType) {
  const std::u16string t = NormalType(declType);
  return Has(t, u"BOOL") || t == u"CHOICE";
}

// The kind codes are 1 for integer, 2 for real and 3 for text. INT is tested first, so it decides
// for a type name that also contains another keyword. A NUMERIC column counts as numeric for the
// criterion syntax, yet its value is bound as text here.
void AddFindParam(std::vector<SqlParam>* params, std::u16string_view value, std::u16string_view declType) {
  if (!params) return;
  const std::u16string t = NormalType(declType);
  SqlParam p;
  p.text = std::u16string(value);
  if (Has(t, u"INT")) {
    p.kind = 1;
    p.intValue = LeadingInt(value);
  } else if (Has(t, u"REAL") || Has(t, u"FLOAT") || Has(t, u"DOUB")) {
    p.kind = 2;
    p.realValue = LeadingReal(value);
  } else {
    p.kind = 3;
  }
  params->push_back(std::move(p));
}

// The tests run from the most specific prefix to the plain "contains" search, and the first that
// fits returns, so their order is part of the syntax. A blank criterion returns true with empty
// sql, which callers must read as no condition.
bool BuildFindCriterion(std::u16string_view columnName, std::u16string_view declType,
                        std::u16string_view criterion, FindCriterionSql* out) {
  if (!out) return false;
  out->sql.clear();
  out->params.clear();
  std::u16string c(TrimSpaces(criterion));
  if (c.empty()) return true;
  // The date is put in before any operator is looked at, so "//" also works inside ">=//" or
  // "//..". The result is trimmed again because cv must start at the operator.
  if (IsDateDeclType(declType) && Has(c, u"//"))
    c = std::u16string(TrimSpaces(ReplaceAll(c, u"//", DBB_FormatDateIso(CurrentLocalDate()))));
  const std::u16string q = QuoteSqlIdent(columnName);
  // cv points into c, so c must not be modified from here on.
  const std::u16string_view cv = c;
  const bool numeric = IsNumericDeclType(declType);

  // "==" has to be tested before "=", or "==x" would be taken as "=" with the value "=x".
  if (cv.starts_with(u"==")) {
    Compare(out, q, u"=", cv.substr(2), declType);
    return true;
  }
  if (cv.starts_with(u"=")) {
    Compare(out, q, u"=", cv.substr(1), declType);
    // The collation follows the "?" and applies to the whole comparison; SQLite's NOCASE folds
    // ASCII letters only.
    if (!numeric) out->sql += u" COLLATE NOCASE";
    return true;
  }
  // Past the "=" forms these types know only equality, so "!" and "*" are ordinary characters of
  // the value here.
  if (IsBoolOrChoiceDeclType(declType)) {
    Compare(out, q, u"=", cv, declType);
    return true;
  }
  if (IsNumericOrDateDeclType(declType)) {
    // The two-character operators come first; otherwise ">=5" would match ">" and leave "=5" as
    // the value.
    for (std::u16string_view op : {u">=", u"<=", u">", u"<"}) {
      if (cv.starts_with(op)) {
        Compare(out, q, op, cv.substr(op.size()), declType);
        return true;
      }
    }
    // Both ends are inclusive: "5..10" gives BETWEEN 5 AND 10, "..10" gives <= 10 and "5.." gives
    // >= 5.
    const size_t p = cv.find(u"..");
    if (p != std::u16string_view::npos) {
      if (p == 0) {
        Compare(out, q, u"<=", cv.substr(2), declType);
      } else if (p + 2 == cv.size()) {
        Compare(out, q, u">=", cv.substr(0, p), declType);
      } else {
        out->sql = q + u" BETWEEN ? AND ?";
        AddFindParam(&out->params, TrimSpaces(cv.substr(0, p)), declType);
        AddFindParam(&out->params, TrimSpaces(cv.substr(p + 2)), declType);
      }
      return true;
    }
  }
  // A lone "!" gives no condition. For a NULL column both NOT LIKE and <> yield NULL in SQL, so
  // such rows are not found by a negation.
  if (cv.starts_with(u"!")) {
    const std::u16string_view n = TrimSpaces(cv.substr(1));
    if (n.empty()) return true;
    if (Has(n, u"*")) {
      Like(out, q, u"NOT LIKE", ReplaceAll(std::u16string(n), u"*", u"%"));
    } else if (n.starts_with(u"==")) {
      Compare(out, q, u"<>", n.substr(2), declType);
    } else if (n.starts_with(u"=")) {
      Compare(out, q, u"<>", n.substr(1), declType);
      if (!numeric) out->sql += u" COLLATE NOCASE";
    } else {
      Like(out, q, u"NOT LIKE", u"%" + std::u16string(n) + u"%");
    }
    return true;
  }
  // With a "*" the pattern is no longer open at both ends: "Sm*" becomes "Sm%" and finds only
  // values that begin with Sm.
  if (Has(cv, u"*")) {
    Like(out, q, u"LIKE", ReplaceAll(c, u"*", u"%"));
    return true;
  }
  // This also serves numeric columns, where SQLite compares the number's text: a plain 5 finds 15
  // and 50 too.
  Like(out, q, u"LIKE", u"%" + c + u"%");
  return true;
}

bool BuildFindRequestClause(const std::map<std::u16string, std::u16string>& criteria, DbbTableSource* source,
                            std::u16string* clauseOut, std::vector<SqlParam>* params) {
  if (clauseOut) clauseOut->clear();
  if (params) params->clear();
  if (!source || !clauseOut || !params) return false;
  const int64_t count = source->DbbTableSource_ColumnCount();
  for (int64_t i = 0; i < count; ++i) {
    DbbColumn column;
    if (!source->DbbTableSource_GetColumn(i, &column)) continue;
    if (column.Hidden || column.CrossTableCalc) continue;
    auto it = criteria.find(column.Name);
    // The column name wins over the zero-based index; the index key is looked up only when no key
    // equals the name.
    if (it == criteria.end()) it = criteria.find(DBB_IntToText(i));
    if (it == criteria.end() || IsBlank(it->second)) continue;
    FindCriterionSql one;
    BuildFindCriterion(column.Name, column.DeclType, it->second, &one);
    if (one.sql.empty()) continue;
    // No parentheses are needed around one condition, since SQL ties the AND of a BETWEEN to that
    // BETWEEN first.
    if (!clauseOut->empty()) *clauseOut += u" AND ";
    *clauseOut += one.sql;
    params->insert(params->end(), one.params.begin(), one.params.end());
  }
  return !clauseOut->empty();
}

bool DBB_BuildFindWhereClause(const std::vector<FindRequest>& requests, DbbTableSource* source,
                              std::u16string* whereOut, std::vector<SqlParam>* params) {
  if (!whereOut) return false;
  whereOut->clear();
  if (params) params->clear();
  if (!source || !params) return false;
  std::u16string result;
  std::vector<SqlParam> values;
  for (const FindRequest& request : requests) {
    bool any = false;
    for (const auto& [key, text] : request.criteria) any = any || !IsBlank(text);
    if (!any) continue;
    std::u16string clause;
    std::vector<SqlParam> clauseParams;
    // A request without a usable condition is left out instead of counting as "match all", which
    // would make the whole OR true.
    if (!BuildFindRequestClause(request.criteria, source, &clause, &clauseParams) || clause.empty()) continue;
    if (!result.empty()) result += u" OR ";
    result += u"(" + clause + u")";
    values.insert(values.end(), clauseParams.begin(), clauseParams.end());
  }
  // The outputs are filled only after this test, so they stay empty whenever the result is false.
  if (result.empty()) return false;
  *whereOut = std::move(result);
  *params = std::move(values);
  return true;
}

}  // namespace Dbb
