// `--test-csv-clipboard`: the grid's clipboard copy of a cell block puts exactly the text the
// string-building road gives on the clipboard, for a plain block, a field with quotes and a
// malformed quoted field; the clipboard's earlier text is put back afterwards.
#pragma once

#include <cstdint>
#include <string>

int64_t RunCsvClipboardTests(std::string* detail);
