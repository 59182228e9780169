// The per-scope memory of schema reads; see schema_read_cache.h.
#include "dbbuilder/data/meta/schema_read_cache.h"

namespace Dbb {

namespace {

thread_local DbbSchemaReadCache* t_cache = nullptr;

}  // namespace

DbbSchemaReadCache::DbbSchemaReadCache(sqlite3* db) : db_(db), outer_(t_cache) { t_cache = this; }

DbbSchemaReadCache::~DbbSchemaReadCache() { t_cache = outer_; }

DbbSchemaReadCache* DbbSchemaReadCache::For(sqlite3* db) {
  return db && t_cache && t_cache->db_ == db ? t_cache : nullptr;
}

}  // namespace Dbb
