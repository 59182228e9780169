// The host callbacks that move between records and make, copy and delete them: db.goToRecord,
// db.newRecord, db.newChildRecord, db.duplicateRecord and db.deleteRecord (slots 0 to 4), plus
// the helpers the other record callbacks share. Each takes the run's DbbScriptHost as `host`;
// they need only the handle and its table source, form or view (not a live handle).
//
// A chosen row is shown where the run shows records: loaded into the form, or selected and
// scrolled to in the list (whose run keeps counting from the row it was started for).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Dbb {

struct DbbScriptHost;

int DbbHostDbGoToRecord(void* host, const char* target, int64_t recordId);
int DbbHostDbNewRecord(void* host, int prompt);
int DbbHostDbNewChildRecord(void* host, int prompt);
int DbbHostDbDuplicateRecord(void* host);
int DbbHostDbDeleteRecord(void* host, int prompt);

// The row a target of db.goToRecord names among `rowCount` rows, counting on from `current`;
// -1 for none. "by_id" is the caller's (it needs the rows' ids).
int64_t DbbGoToRecordRow(std::u16string_view target, int64_t current, int64_t rowCount);

// Shows the row in the run's form or list.
void DbbHostShowRow(DbbScriptHost* host, int64_t row);
// Records the text of a failed callback for db.getLastError and answers 0; `DbbHostSucceeded`
// empties it.
int DbbHostFailed(DbbScriptHost* host, const std::u16string& text);
void DbbHostSucceeded(DbbScriptHost* host);
// The text handed in by the bridge (empty for none).
std::u16string DbbHostText(const char* utf8);

}  // namespace Dbb
