// The CREATE TABLE statement of a rebuilt table: the table's current definition (as parsed from
// its stored CREATE text) with one table's group of schema changes applied, and the column map
// that tells the rebuild how to fill each column of the new table.
//
// Whatever the group leaves alone is carried as written. A column the group drops takes its
// foreign keys with it (a multi-column key goes whole); a constraint that would name a dropped
// column in any other way refuses the change, naming the constraint. Added foreign keys write
// no NO ACTION and no MATCH. Column renames are not handled here: the batch renames columns with
// ALTER TABLE first, so SQLite itself carries every reference along.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/data/schema/alter_ops.h"
#include "dbbuilder/data/schema/create_text.h"

namespace Dbb {

enum class RebuildCopy { AsStored, Convert, None };

struct DbbRebuildColumn {
  std::u16string name;
  std::u16string type;  // declared type as written
  std::u16string field_id;
  int64_t is_generated = 0;
  RebuildCopy copy = RebuildCopy::AsStored;  // None for added and generated columns
};

// "" with *error set when the change cannot be written.
std::u16string DBB_Alter_BuildTargetDdl(const std::u16string& table, const CreateTableParts& current,
                                        const std::vector<DbbAlterOp>& ops, std::vector<DbbRebuildColumn>* columnMap,
                                        std::u16string* error);

}  // namespace Dbb
