// The text export writers: CSV, TSV, JSON Lines, a Markdown table and SQL INSERT statements.
//
// Rows stream from a delimited file (a 262,144-byte line reader), a text in memory, or an editor
// session's lines, through a 65,536-byte writer into a temp file beside the target, which
// replaces the target only when the export succeeded. A delimited file exported to CSV with no
// column changes and no sanitizing is copied byte for byte instead.
//
// SQL INSERT names a table and columns as they stand when they are plain identifiers
// ([A-Za-z_][A-Za-z0-9_]*, not a keyword) and as double-quoted identifiers otherwise, so that a
// column such as "order date" cannot break or change the statement. Statements hold at most 500
// rows. A value written bare reads back as the same number (an integer that fits in 64 bits, or
// a number whose double is exact); any other value is a quoted text, where a NUL is joined in as
// char(0) because an SQL script cannot hold one.
//
// Rows from a file are whole lines however long (see export_source_file.h); a line over the
// bound fails the export with its sentence in the job's error text.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "tabular/export/export_rows.h"

struct BufWriter;
struct ExportJob;

int WriteTextExport(ExportJob* job);
// Stops when *cancelFlag is 1 (or *alsoCanceled is not 0, the export worker's flag).
int CopyCsvFileForExport(const std::string& sourcePath, const std::string& targetPath,
                         const std::atomic<int64_t>* cancelFlag, const std::atomic<int>* alsoCanceled = nullptr);

std::u16string CsvQuoteHeaderName(std::u16string_view name, std::u16string_view delimiter);
std::u16string TsvCleanHeaderName(std::u16string_view name);
std::u16string MarkdownEscapeHeaderName(std::u16string_view name);
std::u16string JsonQuoteString(std::u16string_view text);
// The name as it goes into an INSERT statement (see above).
std::u16string SqlExportIdentifier(std::u16string_view name);
// The table name of an SQL export: the job's, else the target's file name without folder and
// extension ("exported_data" when empty) with spaces, "-" and "." made "_".
std::u16string ExportTableName(const ExportJob* job);

void WriteCsvField(BufWriter* w, const FieldSpan& span, char16_t delimiter);
void WriteTsvField(BufWriter* w, const FieldSpan& span);
void WriteJsonStringField(BufWriter* w, const FieldSpan& span);
void WriteMarkdownField(BufWriter* w, const FieldSpan& span);
void WriteSqlLiteral(BufWriter* w, const FieldSpan& span);
