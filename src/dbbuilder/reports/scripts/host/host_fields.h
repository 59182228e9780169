// The host callbacks of field values and the current record: db.setField and db.clearField
// (slots 5 and 6), the record object (slots 19 to 24) and db.getLastError (slot 30). Values are
// staged in the run's table source and reach the database only through a commit. Each takes the
// run's DbbScriptHost as `host`; the record callbacks need a live handle (db.setField does not).
//
// record.get answers JSON text that the bridge parses: null, true/false, a number or a string,
// chosen by the field's kind; "__STALE_CONTEXT__" and "__FIELD_NOT_FOUND__" are markers. Text
// answers stay valid until the same callback is called again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Dbb {

int DbbHostDbSetField(void* host, const char* field, const char* value);
int DbbHostDbClearField(void* host, const char* field);
const char* DbbHostRecordGet(void* host, const char* field);
int DbbHostRecordSet(void* host, const char* field, const char* value, const char* typeName);
int DbbHostRecordIsDirty(void* host);
int DbbHostRecordCommit(void* host);
int DbbHostRecordRevert(void* host);
int64_t DbbHostRecordGetId(void* host);
const char* DbbHostDbLastError(void* host);

// The JSON text record.get gives for a raw cell value of a field kind and declared type.
std::string DbbFieldValueJson(std::u16string_view raw, std::u16string_view fieldKind, std::u16string_view declType);

}  // namespace Dbb
