// What the export writers share between them: a row's fields as spans into its text, the
// header names and output columns, the sanitizer codes per column, the mapping of a row's fields
// to the output columns, and the target written through a temp file beside it.
//
// A field span covers the characters of one field. A field whose raw text is at least two
// characters long and enclosed in double quotes is "quoted": its span covers only what lies
// between the quotes, where a doubled quote is still doubled (the field writers collapse it).
// Every other field's span is its raw text. An empty span stands for a missing field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/files/file_replace.h"
#include "platform/os/files/writeback_ahead.h"

struct ExportJob;

struct FieldSpan {
  const char16_t* text = nullptr;
  int64_t length = 0;  // UTF-16 units
  int64_t quoted = 0;
};

// Splits a row: a double quote toggles the in-quotes state wherever it stands (a doubled quote
// inside quotes is stepped over as a pair); the delimiter outside quotes ends a field. At least
// one field; `spans` is grown as needed and reused.
int64_t SplitLineToFieldSpans(std::u16string_view row, char16_t delimiter, std::vector<FieldSpan>& spans);
// The field's text: doubled quotes made single in a quoted span.
std::u16string FieldSpanText(const FieldSpan& span);

// Output column names from a header line (split with CsvSplitLine): through the column map when
// there is one, else in order, padded with "col_<n>" up to the column count.
void ParseExportHeaderNames(std::u16string_view headerLine, std::u16string_view delimiter, int64_t columnCount,
                            const int32_t* columnMap, int columnMapPresent, std::vector<std::u16string>& names);

// The output columns of one export and their sanitizer codes.
struct ExportColumns {
  int64_t count = 1;                  // never below 1
  std::vector<std::u16string> names;  // one per output column ("col_<n>" where none was given)
  std::vector<int32_t> codes;         // sanitizer rule code per output column
  std::u16string salt;
  bool sanitizing = false;            // some code is not 0
  std::u16string error;               // the rules text names an unknown rule or column: no export
};
ExportColumns PrepareExportColumns(const ExportJob* job);

// The row's fields placed into the output columns (cut or padded with empty spans), with the
// values of sanitized columns replaced (their texts live in `sanitized`).
void MapExportRow(const ExportJob* job, const ExportColumns& columns, const std::vector<FieldSpan>& fields,
                  int64_t fieldCount, std::vector<FieldSpan>& out, std::vector<std::u16string>& sanitized);

// The job's delimiter character.
char16_t ExportDelimiter(const ExportJob* job);

// The export's target, written as a temp beside it and put in place only on success.
struct ExportTarget {
  Platform_Files::PendingReplacement pending;
  bool open = false;
  // Flushes the temp to disk while it is written, so that the commit's fsync of a big export
  // finds little left to write.
  std::shared_ptr<Platform_Files::WritebackAhead> ahead;
};
bool OpenExportTarget(const std::string& path, ExportTarget& target);  // the temp's descriptor in pending.fd
bool CommitExportTarget(ExportTarget& target);                         // false: the target is untouched
// The writers' last step: the target is put in place unless the export was canceled meanwhile
// (a close during the final flush), when the temp goes instead. 1 in place, 2 canceled, 0 failed.
int CommitExportTargetUnlessCanceled(const ExportJob* job, ExportTarget& target);
void AbandonExportTarget(ExportTarget& target);                        // removes the temp
