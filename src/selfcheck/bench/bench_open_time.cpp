// The open-time benchmark mode; see bench_open_time.h.
#include "selfcheck/bench/bench_open_time.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <cstdint>
#include <vector>

#include "cli/console/cli_log.h"
#include "core/archive/archive_decompress.h"
#include "core/archive/archive_kinds.h"
#include "core/buffer/buffer_io.h"
#include "core/document/io/document_open.h"
#include "datagrids/parquet/parquet_grid.h"
#include "platform/os/folders.h"
#include "selfcheck/bench/bench_files.h"
#include "selfcheck/bench/reference_tools.h"
#include "selfcheck/bench/scratch_document.h"
#include "selfcheck/bench/timing_probes.h"
#include "selfcheck/frame/mode_table.h"

namespace {

// Times the opening of one file and reports it beside outside tools doing like work. The extension
// picks the grid road first, then compressed files are tried, and the rest open as mapped
// documents. The grid and document roads keep the fastest of three passes, while a compressed file
// goes once through separately timed phases. Every road leaves its result in openMs and
// `references`, and only the compressed one fills `phases`. The shared tail turns these into the
// text report and the optional JSON file, which a failed run does not reach.
struct Phase {
  const char* key;
  int64_t value;
  bool bytes;  // a size (bare), else a time (two decimals)
};

// Serves both the text report and the JSON file, so the two show the same figure. A size of 1234
// stays "1234", while a time of 12 ms gets two decimals.
std::string Value(const Phase& p) { return p.bytes ? std::to_string(p.value) : TwoDecimals(double(p.value)); }

int Failure(const std::string& error, const std::string& file, std::string* out) {
  std::string text = "mode=bench-open-time\r\nstatus=FAIL\r\nerror=" + error + "\r\n";
  // Without a file there is no name to show, so that one error leaves the line out.
  if (error != "no_file_specified") text += "file=" + CliReportValue(file) + "\r\n";
  if (out) *out = text;
  return 0;
}

}  // namespace

int RunBenchOpenTime(const std::string& file, const std::string& jsonPath, std::string* out) {
  if (file.empty()) return Failure("no_file_specified", file, out);
  const std::string ext = Document_Core::LowerExtension(file);
  std::vector<Phase> phases;
  int64_t openMs = 0;
  std::string references;
  if (ext == "parquet" || ext == "jsonl" || ext == "ndjson") {
    const bool parquet = ext == "parquet";
    // The best of three probes, as each reference is the best of three runs.
    int64_t p95 = 0;
    // -1 stands for "no pass yet", since 0 ms is a possible time. Passes of 12, 9 and 10 ms leave
    // 12, 9 and 9.
    openMs = -1;
    for (int pass = 0; pass < 3; ++pass) {
      const int64_t ms = parquet ? ProbeParquetFile(file, 1, nullptr, &p95) : MeasureOpen(file, 1, nullptr, &p95);
      // One failed pass fails the whole run, even when an earlier pass gave a time.
      if (ms < 0) return Failure("failed_to_open_file", file, out);
      openMs = openMs < 0 ? ms : std::min(openMs, ms);
    }
    if (parquet) AppendEngineLines(references, "open", double(openMs), ParquetGrid_ProbeQueries(file));
    else AppendReferenceLines(references, "open", double(openMs), {{"wc", "wc", {"-l", file}}});
  } else if (Platform_Archive::IsCompressedFile(file)) {
    const int64_t kind = Platform_Archive::CompressionKind(file);
    int64_t t = G_ProbeClockMs();
    const int64_t estimate = Platform_Archive::EstimateDecompressedSize(file, kind);
    // Space is checked before anything is written, from an estimate of the unpacked size.
    const int room = Platform_Archive::CheckTempSpace(file, "", estimate);
    // Differences are held at 0 or above, so a clock that steps back cannot report a negative
    // phase.
    const int64_t precheck = std::max<int64_t>(0, G_ProbeClockMs() - t);
    if (!room) return Failure("insufficient_free_disk_space", file, out);
    // Starts after the space check, so open_time_ms covers decompressing and mapping but not the
    // precheck.
    const int64_t openStart = G_ProbeClockMs();
    t = G_ProbeClockMs();
    std::string backing;
    const int status = Platform_Archive::DecompressToTempFile(file, kind, &backing, nullptr, nullptr, nullptr);
    const int64_t decompress = std::max<int64_t>(0, G_ProbeClockMs() - t);
    if (status != Platform_Archive::DecompressStatus_Ok) return Failure("failed_to_open_compressed_archive", file, out);
    // The two size lookups fall between the phase timers but inside openMs, which can therefore
    // exceed the sum of decompress_ms and mmap_index_ms.
    const int64_t decompressed = std::max<int64_t>(0, Document_Core::FileSizeOrMissing(backing));
    const int64_t compressed = std::max<int64_t>(0, Document_Core::FileSizeOrMissing(file));
    t = G_ProbeClockMs();
    auto doc = std::make_unique<ScratchDocument>();
    if (!Document_Core::InitFromMappedFile(*doc->pt, backing)) {
      // The document lets go of its mapping before the backing file is deleted; the system can
      // release the file's space only when both name and mapping are gone.
      doc.reset();
      ::unlink(backing.c_str());
      return Failure("failed_to_open_temp_backing_file", file, out);
    }
    const int64_t mapIndex = std::max<int64_t>(0, G_ProbeClockMs() - t);
    // Taken before the cleanup, which is reported as a phase of its own.
    openMs = G_ProbeClockMs() - openStart;
    t = G_ProbeClockMs();
    doc.reset();
    ::unlink(backing.c_str());
    const int64_t cleanup = std::max<int64_t>(0, G_ProbeClockMs() - t);
    // The order here is the order of the lines in the report and of the members in the JSON file.
    phases = {{"compressed_size_bytes", compressed, true}, {"decompressed_size_bytes", decompressed, true},
              {"disk_precheck_ms", precheck, false},      {"decompress_ms", decompress, false},
              {"mmap_index_ms", mapIndex, false},         {"cleanup_ms", cleanup, false}};
    // The decompressor into a file of the same temp folder, then cp of what it wrote.
    const std::string temp = Platform_Folders::EnsurePrivateTempDir();
    const ReferenceTool tool = DecompressorFor(kind, file, temp + "/qv_bench_ref_decompressed");
    // An empty program means there is no tool to run for this kind, and without a temp folder
    // there is no place for its output.
    if (!temp.empty() && !tool.program.empty()) {
      // This must run before `cp`, which copies the file the decompressor leaves behind. Both
      // files are deleted afterwards.
      AppendReferenceLines(references, "decompress", double(decompress), {tool});
      AppendReferenceLines(references, "decompress", double(decompress),
                           {{"cp", "cp", {tool.outputFile, temp + "/qv_bench_ref_copy"}}});
      ::unlink(tool.outputFile.c_str());
      ::unlink((temp + "/qv_bench_ref_copy").c_str());
    }
  } else {
    // The best of three opens, as the reference is the best of three runs (the first open also
    // pays for faulting the file's pages into the mapping).
    openMs = -1;
    for (int pass = 0; pass < 3; ++pass) {
      // Made inside the loop so that each pass opens a fresh document. The time is read before the
      // document goes out of scope, so closing it is not counted.
      ScratchDocument doc;
      const int64_t t = G_ProbeClockMs();
      if (!Document_Core::InitFromMappedFile(*doc.pt, file)) return Failure("failed_to_open_file", file, out);
      const int64_t ms = G_ProbeClockMs() - t;
      openMs = openMs < 0 ? ms : std::min(openMs, ms);
    }
    AppendReferenceLines(references, "open", double(std::max<int64_t>(1, openMs)), {{"wc", "wc", {"-l", file}}});
  }
  // Applies to every road: an open that took 0 ms on the millisecond clock is reported as 1.
  openMs = std::max<int64_t>(1, openMs);

  std::string text = "mode=bench-open-time\r\nstatus=PASS\r\nfile=" + CliReportValue(file) + "\r\n";
  // Adds nothing for files that were not compressed.
  for (const Phase& p : phases) text += std::string(p.key) + "=" + Value(p) + "\r\n";
  text += "open_time_ms=" + TwoDecimals(double(openMs)) + "\r\n";
  text += references;
  if (!jsonPath.empty()) {
    std::vector<JsonMember> members = {{"mode", JsonQuoted("bench-open-time")},
                                       {"status", JsonQuoted("PASS")},
                                       {"file", JsonQuoted(file)},
                                       {"timestamp", JsonQuoted(BenchIsoTime())}};
    for (const Phase& p : phases) members.push_back({p.key, Value(p)});
    members.push_back({"open_time_ms", TwoDecimals(double(openMs))});
    WriteJsonReportFile(jsonPath, JsonObjectLines(members) + "\r\n");  // a failed write keeps the verdict
  }
  if (out) *out = text;
  return 1;
}

int64_t RunBenchOpenTimeMode(const ModeRunArgs& args, std::string* detail) {
  return RunBenchOpenTime(args.benchFile, args.benchOutPath, detail);
}
