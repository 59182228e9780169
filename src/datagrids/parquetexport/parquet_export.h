// The Parquet export writer (format 6 of ExportDataset): the text writer makes an intermediate
// CSV file beside the target, and the analytical engine turns it into Parquet with one COPY
// statement, in a fresh in-memory database. A tab that shows its file unchanged takes the direct
// road instead (parquet_direct_export.h), and the same Parquet comes out.
//
// The intermediate separates fields with "," and writes every empty value as "" and is read
// with exactly those rules (no sniffing, quoted values never missing), so an empty text comes
// back as an empty text and "NULL" as the four letters. The engine writes a temp beside the
// target, renamed over it only when the statement succeeded: a failed or canceled export leaves
// an existing target as it was. A cancel during the COPY interrupts the engine.
#pragma once

#include <string>

struct ExportJob;

// 1 done, 2 canceled, 0 failed (also without the engine: then nothing is created).
int ConvertCsvToParquet(ExportJob* job);

// The intermediate CSV job of `from`: its rows, columns, header and sanitizing, written to csvPath.
void FillParquetIntermediateJob(const ExportJob& from, const std::string& csvPath, ExportJob& to);

// The engine's read of the intermediate CSV ("read_csv('...', ...)").
std::u16string ParquetIntermediateRead(const std::u16string& csvPath, bool header, bool inferTypes);

// The COPY statement from the intermediate CSV to the Parquet file (exposed for the tests).
std::u16string ParquetExportStatement(const std::u16string& csvPath, const std::u16string& parquetPath,
                                      bool header, bool inferTypes);
