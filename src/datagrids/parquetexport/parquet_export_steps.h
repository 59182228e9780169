// Steps both roads of the Parquet export writer share: temps beside the target, the engine's
// statement run so that a cancel interrupts it, the read_csv options of a file in the plain
// form, and putting the finished temp in the target's place.
#pragma once

#include <atomic>
#include <string>

struct DuckDbInstance;
struct ExportJob;

// The engine's memory bound for an export: a quarter of the machine's memory, between 1 and 4 GiB
// (a COPY to Parquet under 1 GiB runs about 40 % slower on a few million rows).
long long ParquetEngineMemoryMb();

// "<target>.qv_tmp_<ms>_<HEX><suffix>": beside the target, so the rename stays on its file system.
std::string ParquetTempBeside(const std::string& target, const char* suffix);

// Runs sql on the instance, interrupting the engine as soon as the job is canceled or `stop` (when
// given) is set; 1 on success.
int RunParquetStatement(DuckDbInstance& instance, const std::u16string& sql, ExportJob* job,
                        const std::atomic<bool>* stop = nullptr);

// The read_csv options after the path for quoted fields with doubled quotes and `delimiter`,
// every quoted value present (an empty "" is an empty text, not a missing value), no sniffing.
std::u16string PlainCsvReadOptions(char16_t delimiter);

// Closes the instance (a few tens of ms for an engine that has just written a large file) once the
// job's result is announced, keeping the engine's library loaded until then. The instance is
// empty afterwards.
void CloseParquetInstanceAfterResult(ExportJob* job, DuckDbInstance& instance);
// Removes the temp's name now and gives back its pages (tens of ms for a few hundred MB) once the
// job's result is announced.
void RemoveParquetTempAfterResult(ExportJob* job, const std::string& path);

// Renames the engine's finished temp over the job's target: 1 done, 2 canceled, 0 failed (an empty
// or missing temp, or a failed rename). The temp is gone afterwards in every case.
int PublishParquetTemp(const std::string& parquetTemp, ExportJob* job);
