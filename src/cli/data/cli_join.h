// The join command: checks its two files and the column pair, builds the join query and hands it
// to the sql command.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"

int CliCommandJoin(CliOptions& options);

// "SELECT * FROM current AS t1 <KIND> JOIN "<right path>" AS t2 ON <left> = <right>": the path as
// a double-quoted name (inner quotes doubled), a column without "." as t1."name" / t2."name", a
// qualified one as written. `condition` must hold "=" (split at the first one).
std::string CliBuildJoinQuery(const std::string& rightPath, const std::string& condition, const std::string& type);
// The same join of two columns named as they stand (each quoted, "." included), its result
// columns, left's then right's in place of "*", named by `names` (#1 AS "<first>", ...): the
// Join Files wizard's road, whose header names colliding columns its own way.
std::string CliBuildNamedJoinQuery(const std::string& rightPath, const std::string& leftColumn,
                                   const std::string& rightColumn, const std::string& type,
                                   const std::vector<std::string>& names);
