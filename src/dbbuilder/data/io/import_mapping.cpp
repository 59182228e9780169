// Import column mapping and saved import maps.
#include "dbbuilder/data/io/import_mapping.h"

#include <nlohmann/json.hpp>

#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/io/import_source.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

using Json = nlohmann::ordered_json;

// Builds the list that says which source header feeds each column of a table, and stores or
// restores that list with its match keys and mode. DBB_LoadImportTargetFields reads the columns
// from the schema and lays the field metadata over them; MappingOf turns them into mappings, which
// DBB_BuildImportMappings joins to the file's headers. DBB_SaveImportMap writes the mappings as
// JSON keyed by column name, and DBB_LoadImportMap finds them by that name again. Metadata rows
// and match keys are tied to columns without regard to case.
bool SameName(std::u16string_view a, std::u16string_view b) { return Utf16ToLower(a) == Utf16ToLower(b); }

// Leaves src_col and src_idx at their defaults, which is how an unmatched column stays. is_key
// takes pk as table_info gives it, where the second column of a composite key has 2, so test it
// for non-zero.
ImportFieldMapping MappingOf(const ImportTargetField& f) {
  ImportFieldMapping m;
  m.column_name = f.column_name;
  m.field_id = f.field_id;
  m.widget_type = f.widget_type;
  m.declared_type = f.declared_type;
  m.is_key = f.pk;
  m.validation_kind = f.validation_kind;
  m.validation_params = f.validation_params;
  m.validation_message = f.validation_message;
  m.not_null = f.not_null;
  return m;
}

void FillFromTable(sqlite3* db, const std::u16string& table, std::vector<ImportFieldMapping>* mappings) {
  std::vector<ImportTargetField> fields;
  DBB_LoadImportTargetFields(db, table, &fields);
  mappings->clear();
  for (const ImportTargetField& f : fields) mappings->push_back(MappingOf(f));
}

// A mode that is neither update nor upsert is stored as add, the same fallback DBB_LoadImportMap
// has when reading.
const char16_t* ModeName(int mode) {
  return mode == kImportUpdate ? u"update" : mode == kImportUpsert ? u"upsert" : u"add";
}

}  // namespace

std::u16string ImportNormalisedName(const std::u16string& name) {
  std::u16string out;
  // Other separators stay: Customer-ID becomes customer-id and does not match customerid.
  for (char16_t c : Utf16ToLower(name))
    if (c != u'_' && c != u' ') out += c;
  return out;
}

std::u16string ImportMapId(const std::u16string& table, const std::u16string& mapName) {
  std::u16string id = u"map_";
  for (char16_t c : table) {
    // Table a_b with map c gives map_a%5Fb_c, while table a with map b_c gives map_a_b_c. The
    // percent sign is encoded as well, or a table named a%5Fb would get the ids of a_b.
    if (c == u'%') id += u"%25";
    else if (c == u'_') id += u"%5F";
    else id += c;
  }
  return id + u"_" + mapName;
}

int64_t DBB_LoadImportTargetFields(sqlite3* db, const std::u16string& table, std::vector<ImportTargetField>* fields) {
  if (!fields) return 0;
  fields->clear();
  if (!db || table.empty()) return 0;
  {
    DbStatement info(db, u"PRAGMA table_info(" + QuoteSqlIdent(table) + u");");
    if (!info.ok()) return 0;
    while (DbStep(info.get()) == kDbRow) {
      ImportTargetField f;
      f.cid = DbColumnInt(info.get(), 0);
      f.column_name = DbColumnText(info.get(), 1);
      f.declared_type = DbColumnText(info.get(), 2);
      f.not_null = DbColumnInt(info.get(), 3);
      // SQLite reports the default as SQL text, so a string default keeps its quotes.
      f.default_value = DbColumnText(info.get(), 4);
      f.default_from_schema = f.default_value.empty() ? 0 : 1;
      f.pk = DbColumnInt(info.get(), 5);
      fields->push_back(std::move(f));
    }
  }
  if (HasDbbMetadata(db)) {
    DbStatement meta(db,
                     u"SELECT column_name, widget_type, field_id, display_label, display_order, default_value, "
                  u"auto_enter_create, auto_enter_modify, validation_kind, validation_params, validation_message, "
                  u"validation_when FROM _dbb_fields WHERE table_name = ?;",
                     {table});
    if (meta.ok()) {
      while (DbStep(meta.get()) == kDbRow) {
        const std::u16string name = DbColumnText(meta.get(), 0);
        for (ImportTargetField& f : *fields) {
          if (!SameName(f.column_name, name)) continue;
          // Empty metadata leaves the field as it is, so widget_type keeps its default. The fields
          // assigned directly below, such as field_id and the validation ones, take even an empty
          // value.
          auto set = [&](std::u16string& field, int column) {
            const std::u16string v = DbColumnText(meta.get(), column);
            if (!v.empty()) field = v;
          };
          set(f.widget_type, 1);
          f.field_id = DbColumnText(meta.get(), 2);
          set(f.display_label, 3);
          if (DbColumnInt(meta.get(), 4) > 0) f.display_order = DbColumnInt(meta.get(), 4);
          const std::u16string dflt = DbColumnText(meta.get(), 5);
          // A metadata default replaces the schema's, but default_from_schema is not reset, so
          // both flags can be 1.
          if (!dflt.empty()) {
            f.default_value = dflt;
            f.default_from_metadata = 1;
          }
          f.auto_enter_create = DbColumnText(meta.get(), 6);
          f.auto_enter_modify = DbColumnText(meta.get(), 7);
          f.validation_kind = DbColumnText(meta.get(), 8);
          f.validation_params = DbColumnText(meta.get(), 9);
          f.validation_message = DbColumnText(meta.get(), 10);
          f.validation_when = DbColumnText(meta.get(), 11);
          break;
        }
      }
    }
  }
  return int64_t(fields->size());
}

int64_t DBB_BuildImportMappings(const std::vector<std::u16string>& headers, sqlite3* db, const std::u16string& table,
                                std::vector<ImportFieldMapping>* mappings) {
  if (!mappings) return 0;
  mappings->clear();
  if (!db || table.empty()) return 0;
  std::vector<ImportTargetField> fields;
  DBB_LoadImportTargetFields(db, table, &fields);
  std::vector<std::u16string> normalised;
  for (const std::u16string& h : headers) normalised.push_back(ImportNormalisedName(h));
  for (const ImportTargetField& f : fields) {
    ImportFieldMapping m = MappingOf(f);
    const std::u16string byName = ImportNormalisedName(f.column_name);
    const std::u16string byLabel = f.display_label.empty() ? u"" : ImportNormalisedName(f.display_label);
    // The leftmost header that fits the name or the label wins: a label match at position 0 beats
    // a name match at position 3. Headers are not used up, so one can feed two columns. A label of
    // nothing but underscores normalises to empty text and must not match a blank header.
    for (size_t i = 0; i < headers.size(); ++i)
      if (normalised[i] == byName || (!byLabel.empty() && normalised[i] == byLabel)) {
        m.src_col = headers[i];
        m.src_idx = int64_t(i);
        break;
      }
    // Unmatched columns are added too, so the result has one mapping per table column, in table
    // order.
    mappings->push_back(std::move(m));
  }
  return int64_t(mappings->size());
}

int64_t DBB_ReadJsonHeaders(const std::u16string& path, std::vector<std::u16string>* headers) {
  if (!headers) return 0;
  headers->clear();
  if (path.empty()) return 0;
  // The comma matters to delimited text alone, which is turned away next.
  const auto source = OpenImportSource(Utf16ToUtf8(path), u",");
  // Only a JSON array of objects has member names; delimited text gives none here.
  if (!source || !source->IsJson()) return 0;
  *headers = source->Header();
  return int64_t(headers->size());
}

bool DBB_SaveImportMap(sqlite3* db, const std::u16string& table, const std::u16string& mapName,
                       const std::vector<ImportFieldMapping>& mappings, const std::vector<std::u16string>& matchKeys,
                       int mode) {
  if (!db || table.empty()) return false;
  const std::u16string name = mapName.empty() ? u"Default" : mapName;
  Json columns = Json::object();
  for (const ImportFieldMapping& m : mappings)
    columns[Utf16ToUtf8(m.column_name)] = {{"src_col", Utf16ToUtf8(m.src_col)},
                                           {"src_idx", m.src_idx},
                                           {"field_id", Utf16ToUtf8(m.field_id)}};
  std::u16string keys;
  for (const std::u16string& k : matchKeys) {
    // Keys " id ", "" and "email" are stored as id,email, which DBB_LoadImportMap splits at the
    // comma again.
    const std::u16string_view trimmed = TrimSpaces(k);
    if (trimmed.empty()) continue;
    if (!keys.empty()) keys += u",";
    keys += trimmed;
  }
  // Built from the name after the fallback, so an empty mapName and Default share one row.
  const std::u16string id = ImportMapId(table, name);
  // Replaced rather than updated, so that the map saved last is also the newest row.
  if (DbExec(db, u"SAVEPOINT dbb_import_map;") != kDbOk) return false;
  bool ok = false;
  {
    // The inner block ends both statements and ownWrites before the savepoint is rolled back or
    // released.
    const DbTriggersOff ownWrites(db);
    DbStatement drop(db, u"DELETE FROM _dbb_import_maps WHERE map_id = ? OR (table_name = ? AND map_name = ?);",
                     {id, table, name});
    ok = drop.ok() && drop.Run();
    if (ok) {
      const std::u16string json = Utf8ToUtf16(columns.dump(-1, ' ', false, Json::error_handler_t::replace));
      DbStatement insert(db,
                         u"INSERT INTO _dbb_import_maps (map_id, table_name, map_name, column_mappings_json, "
                         u"match_key_fields, last_used_mode, modified_at) VALUES (?, ?, ?, ?, ?, ?, ?);",
                         {id, table, name, json, keys, ModeName(mode), NowTimestamp()});
      ok = insert.ok() && insert.Run();
    }
  }
  // ROLLBACK TO undoes the delete, so a failed insert leaves the earlier map in place. It also
  // keeps the savepoint open, which is why RELEASE follows on both paths.
  if (!ok) DbExec(db, u"ROLLBACK TO dbb_import_map;");
  DbExec(db, u"RELEASE dbb_import_map;");
  return ok;
}

// Match keys and mode are reset before the first check, so a false return leaves them empty and 0,
// with mappings untouched. An empty mapName means the newest map here, not the one named Default.
bool DBB_LoadImportMap(sqlite3* db, const std::u16string& table, const std::u16string& mapName,
                       std::vector<ImportFieldMapping>* mappings, std::vector<std::u16string>* matchKeys, int* mode) {
  if (matchKeys) matchKeys->clear();
  if (mode) *mode = 0;
  if (!db || table.empty() || !mappings) return false;
  // rowid breaks a tie between maps with the same modified_at, since a save inserts a new row
  // after the existing ones.
  const std::u16string sql =
      u"SELECT column_mappings_json, match_key_fields, last_used_mode FROM _dbb_import_maps WHERE table_name = ? " +
      std::u16string(mapName.empty() ? u"ORDER BY modified_at DESC, rowid DESC LIMIT 1;" : u"AND map_name = ?;");
  DbStatement q(db, sql);
  if (!q.ok()) return false;
  DbBindText(q.get(), 1, table);
  if (!mapName.empty()) DbBindText(q.get(), 2, mapName);
  if (DbStep(q.get()) != kDbRow) return false;
  const std::string json = Utf16ToUtf8(DbColumnText(q.get(), 0));
  const std::u16string keyText = DbColumnText(q.get(), 1);
  const std::u16string modeText = Utf16ToLower(DbColumnText(q.get(), 2));
  std::vector<std::u16string> keys;
  // After the last piece from is one past the size, which ends the loop. The text id,,email gives
  // id and email; an empty text gives no keys.
  for (size_t from = 0; from <= keyText.size();) {
    size_t comma = keyText.find(u',', from);
    if (comma == std::u16string::npos) comma = keyText.size();
    const std::u16string_view piece = TrimSpaces(std::u16string_view(keyText).substr(from, comma - from));
    if (!piece.empty()) keys.emplace_back(piece);
    from = comma + 1;
  }
  if (matchKeys) *matchKeys = keys;
  if (mode) *mode = modeText == u"update" ? kImportUpdate : modeText == u"upsert" ? kImportUpsert : kImportAdd;
  if (mappings->empty()) FillFromTable(db, table, mappings);
  // Parsing without exceptions turns broken JSON into a discarded value, which is not an object:
  // the columns then keep their mappings, and the call still returns true with the keys and mode.
  const Json root = json.empty() ? Json() : Json::parse(json, nullptr, false);
  if (root.is_object()) {
    for (ImportFieldMapping& m : *mappings) {
      const auto member = root.find(Utf16ToUtf8(m.column_name));
      if (member == root.end()) continue;
      // A member may be a plain string, taken as the source header, or an object such as
      // DBB_SaveImportMap writes.
      if (member->is_string()) {
        m.src_col = Utf8ToUtf16(member->get<std::string>());
      } else if (member->is_object()) {
        const auto src = member->find("src_col");
        if (src != member->end() && src->is_string()) m.src_col = Utf8ToUtf16(src->get<std::string>());
        const auto field = member->find("field_id");
        // The field id already in the mapping goes first; the saved one only fills a gap.
        if (m.field_id.empty() && field != member->end() && field->is_string())
          m.field_id = Utf8ToUtf16(field->get<std::string>());
      } else {
        // A member of another kind, such as null or a number, leaves the position alone as well.
        continue;
      }
      // The saved position belongs to the file the map was saved with: the import finds the
      // header again in the file it reads.
      m.src_idx = -1;
    }
  }
  // The saved keys replace the primary key flags from MappingOf: with the key email on a table
  // keyed by id, email gets 1 and id 0. A map without keys leaves no column marked.
  for (ImportFieldMapping& m : *mappings) {
    m.is_key = 0;
    for (const std::u16string& k : keys) m.is_key = m.is_key || SameName(m.column_name, k);
  }
  return true;
}

}  // namespace Dbb
