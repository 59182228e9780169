// What a render of many pages keeps from one page to the next: the widgets' compiled
// expressions and the prepared statements reading the pages' records. Belongs to one connection;
// destroy it before that connection closes.
#pragma once

#include "dbbuilder/reports/render/page_records.h"
#include "dbbuilder/reports/text/report_expr_cache.h"

namespace Dbb {

struct ReportRenderCache {
  ReportExprCache expressions;
  PageRecordStatements statements;
};

}  // namespace Dbb
