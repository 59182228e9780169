// What the table-source tests share: a database file, a source over it, and the globals a source
// touches put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "dbb_test_files.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/expr/user_locale.h"
#include "dbbuilder/data/source/table_source.h"

namespace DbbTest {

// A source is freed with the test; the expression slot it fills, the separators a test sets and
// the DB Builder log are reset.
class TableSourceTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (Dbb::DbbTableSource* ts : sources_) Dbb::DbbTableSource_Free(ts);
    sources_.clear();
    file_.reset();
    Dbb::G_ExprSourceAccess = Dbb::ExprSourceAccess{};
    Dbb::SetLocaleSeparators(u"", u"");
    unlink(Dbb::DbbLogPath().c_str());  // a source writes the lines of refused sort orders there
  }

  // The file made from `sql` (with DB Builder metadata), opened for the test.
  sqlite3* Open(const std::string& sql, bool metadata = true) {
    file_ = std::make_unique<TestDb>(sql, metadata);
    return file_->db;
  }
  TestDb& File() { return *file_; }

  Dbb::DbbTableSource* Source(const std::u16string& table) {
    Dbb::DbbTableSource* ts = Dbb::DbbTableSource_New(file_->db, table);
    if (ts) sources_.push_back(ts);
    return ts;
  }
  // A source freed by the test itself leaves the list.
  void Forget(Dbb::DbbTableSource* ts) { sources_.erase(std::find(sources_.begin(), sources_.end(), ts)); }

 private:
  std::unique_ptr<TestDb> file_;
  std::vector<Dbb::DbbTableSource*> sources_;
};

inline const Dbb::DbbColumn& ColumnNamed(Dbb::DbbTableSource* ts, const std::string& name) {
  for (const Dbb::DbbColumn& c : ts->Columns)
    if (Utf16ToUtf8(c.Name) == name) return c;
  static Dbb::DbbColumn none;
  ADD_FAILURE() << "no column " << name;
  return none;
}

}  // namespace DbbTest
