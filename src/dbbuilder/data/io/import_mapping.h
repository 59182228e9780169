// Import column mapping: which source column feeds each column of the target table, matched by
// a normalised name, and the user's choices kept as named import maps in _dbb_import_maps.
//
// Normalised names are lower-cased with every "_" and space removed, so Customer_ID, customer id
// and CustomerID match one another. A saved map holds one member per target column (source
// header, header position, field id), the match keys and the mode. A restored map gives every
// mapped column the position -1, so the import finds its source header again in the file it
// reads, whatever that file's column order. Map ids are "map_" + table + "_" + map name with
// "%" and "_" of the table name percent-encoded, so no two tables share an id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/data/io/record_import.h"

struct sqlite3;

namespace Dbb {

struct ImportTargetField {
  int64_t cid = 0;
  std::u16string column_name;
  std::u16string declared_type;
  std::u16string widget_type = u"text";
  std::u16string field_id;
  std::u16string display_label;
  int64_t display_order = 0;
  std::u16string default_value;
  int64_t default_from_metadata = 0;
  int64_t default_from_schema = 0;
  int64_t not_null = 0;
  int64_t pk = 0;
  std::u16string auto_enter_create, auto_enter_modify;
  std::u16string validation_kind, validation_params, validation_message, validation_when;
};

std::u16string ImportNormalisedName(const std::u16string& name);
std::u16string ImportMapId(const std::u16string& table, const std::u16string& mapName);

int64_t DBB_LoadImportTargetFields(sqlite3* db, const std::u16string& table, std::vector<ImportTargetField>* fields);
int64_t DBB_BuildImportMappings(const std::vector<std::u16string>& headers, sqlite3* db, const std::u16string& table,
                                std::vector<ImportFieldMapping>* mappings);
// The member names of the first object of a JSON array of objects; 0 for any other file.
int64_t DBB_ReadJsonHeaders(const std::u16string& path, std::vector<std::u16string>* headers);

// mapName "" is "Default". One row per table and map name: saving again replaces it.
bool DBB_SaveImportMap(sqlite3* db, const std::u16string& table, const std::u16string& mapName,
                       const std::vector<ImportFieldMapping>& mappings, const std::vector<std::u16string>& matchKeys,
                       int mode);
// mapName "" loads the table's map saved last. mappings are filled from the table when empty.
bool DBB_LoadImportMap(sqlite3* db, const std::u16string& table, const std::u16string& mapName,
                       std::vector<ImportFieldMapping>* mappings, std::vector<std::u16string>* matchKeys,
                       int* mode = nullptr);

}  // namespace Dbb
