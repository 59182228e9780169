// The input of the convert command read as the editor's loader reads a file: its kind (a Parquet
// file or other binary data is no delimited text, whatever its name) and its encoding (the UTF-8
// and UTF-16 marks, else well-formed UTF-8, else the 8-bit code page Windows-1252).
#pragma once

#include <string>

// "" with *readable the UTF-8 text to convert: the input itself when it is UTF-8, else a private
// temporary copy decoded to UTF-8 (named in *temporary, for the caller to remove). Otherwise the
// sentence that says why the input cannot be converted.
std::string CliConvertInputAsUtf8(const std::string& path, std::string* readable, std::string* temporary);
