// Accessors of the metadata rows many modules share: settings, layouts, field ids, serials.
// They report through their results (a default, "", false); only SaveDbbLayout also gives the
// failure's text, for the designers that show it.
#pragma once

#include <string>

struct sqlite3;

namespace Dbb {

std::u16string GetDbbSetting(sqlite3* db, const std::u16string& key, const std::u16string& fallback);
bool SetDbbSetting(sqlite3* db, const std::u16string& key, const std::u16string& value);

std::u16string GetLayoutJson(sqlite3* db, const std::u16string& table, const std::u16string& kind);
bool DbbLayoutExists(sqlite3* db, const std::u16string& table, const std::u16string& kind);
std::u16string GetLatestLayoutKind(sqlite3* db, const std::u16string& table);
// One row per table and kind: updates it, or inserts one with a new "lay_" id. False unless the
// statement completed (a trigger that raises, a read-only or full file); then *error (when given)
// holds the library's text.
bool SaveDbbLayout(sqlite3* db, const std::u16string& table, const std::u16string& name, const std::u16string& kind,
                   const std::u16string& json, std::u16string* error = nullptr);

// The field id of a column, made ("fld_" + UUID) and recorded when it has none yet.
std::u16string EnsureFieldId(sqlite3* db, const std::u16string& table, const std::u16string& column);
// With an empty table the field id is looked up in every table.
std::u16string FieldIdToColumnName(sqlite3* db, const std::u16string& table, const std::u16string& fieldId);

// Reserves the next serial number of a table (prefix + value) and advances the counter. No
// transaction of its own: a record commit runs it inside its transaction. False with the text
// untouched when the table has no serial settings; false with the text set when the counter
// could not be advanced.
bool NextSerial(sqlite3* db, const std::u16string& table, std::u16string* outText);
// "<" + prefix + next value + ">", without reserving it.
std::u16string PeekNextSerialText(sqlite3* db, const std::u16string& table);

}  // namespace Dbb
