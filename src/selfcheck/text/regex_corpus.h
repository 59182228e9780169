// The regular-expression corpus self-check (mode "test-regex-corpus"): 100 fixed reference cases
// run through the program's regular-expression wrapper, in seven categories (lookaround, named
// groups, Unicode properties, quantifiers, substitutions, options and the slash form, errors and
// edge cases). Every case prints one console line; the report lists the failed cases and ends
// with the totals, the run time and the status.
#pragma once

#include <cstdint>
#include <string>

#include "selfcheck/frame/mode_table.h"

// Runs all 100 cases. Returns 1 when none failed, else 0. The report (UTF-8, CR LF lines,
// beginning "mode=test-regex-corpus") goes to *report when report is not null.
int64_t RunRegexCorpusTests(std::string* report);

// The mode table's run for "test-regex-corpus".
int64_t RunRegexCorpusMode(const ModeRunArgs& args, std::string* detail);
