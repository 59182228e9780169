// The host callbacks that change the run's found set and what shows it: db.find, db.showAll,
// db.sort, db.goToLayout and db.export (slots 7 to 10 and 14). Each takes the run's
// DbbScriptHost as `host`. Names from the script reach SQL only as bound values or through
// QuoteSqlIdent; a script writes a file outside its database's folder only with the user's Yes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbbuilder/data/foundset/found_set.h"

namespace Dbb {

int DbbHostDbFind(void* host, const char* condition, const char* paramsJson);
int DbbHostDbShowAll(void* host);
int DbbHostDbSort(void* host, const char* field, int32_t direction);
int DbbHostDbGoToLayout(void* host, const char* layoutName);
int DbbHostDbExport(void* host, const char* format, const char* path);

// The parameters of db.find: one per element of a JSON array (string 3, whole number 1, other
// number 2, true/false 1, null 5, object or array 0); none for text that is not a JSON array.
std::vector<SqlParam> DbbFindParams(std::string_view json);
// The sort mode of a db.sort direction: 2 for 2 and -1, 0 for 0, else 1.
int64_t DbbSortMode(int32_t direction);

}  // namespace Dbb
