// DB Builder scripts in the _dbb_scripts table of their database: one row per script.
//
// On-disk format (frozen; created with the other metadata tables, data/meta/meta_schema.cpp):
// script_id TEXT PRIMARY KEY ("scr_" + local seconds since 1970 + "_" + a random 0..99999),
// script_name TEXT NOT NULL UNIQUE (stored trimmed), trigger_binding TEXT ('' for none), kind TEXT
// ('action_tree' for everything the builder writes), body TEXT (the compact action-tree JSON),
// modified_at TEXT (local time as YYYY-MM-DDTHH:MM:SSZ; the Z is decoration).
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace Dbb {

struct DbbScriptRecord {
  std::u16string script_id;
  std::u16string script_name;
  std::u16string trigger_binding;
  std::u16string kind;
  std::u16string body;
  std::u16string modified_at;
};

// Inserts or updates the row (by script_id). Completes the record first: a new id when it has
// none, "action_tree" for an empty kind, modified_at always; the name is stored trimmed while the
// record keeps it as given. 1 when written, else 0 with the reason in *error (when given); the
// table is unchanged on failure.
int DBB_SaveScript(sqlite3* db, DbbScriptRecord* record, std::u16string* error);
// Finds the row whose id or name is the text, an id match first. 1 with the record filled, 0
// (record untouched) when nothing matches or the text is empty.
int DBB_LoadScript(sqlite3* db, std::u16string_view idOrName, DbbScriptRecord* record);
// The local date and time as YYYY-MM-DDTHH:MM:SSZ.
std::u16string DBB_ScriptTimestampNow();

}  // namespace Dbb
