// Small text files written into the program's private temporary folder (mode 0700, ours alone,
// so a link planted under the name cannot redirect the write): fixtures of the join and diff
// checks and their benchmarks.
#pragma once

#include <string>
#include <string_view>

// The full path of the file written (created or truncated, UTF-8 without a byte-order mark), or
// "" when it cannot be created. `name` is a bare file name; one with a "/" or ".." is refused.
std::string WriteTempTextFile(const std::string& name, std::u16string_view text);
// The same with the UTF-8 byte-order mark EF BB BF first.
std::string WriteTempTextFileWithBom(const std::string& name, std::u16string_view text);
