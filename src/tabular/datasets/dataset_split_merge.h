// Split and merge of large delimited files, streamed line by line.
//
// SplitDataset cuts one input into part files by a number of lines, by an approximate size, or
// by the distinct values of one column; MergeDatasets joins many inputs into one output,
// checking that their headers agree (strict), combining their columns (union), or concatenating
// their bytes (raw). Both write through BufWriter and never hold an input whole: a split by lines
// or size reads its input mapped (under the SIGBUS guard; an input cut short while it is read
// fails the split), everything else reads through BufLineReader. Both report through a result
// record; they show nothing themselves and run on whatever thread calls them (the command line,
// scripts, the wizard's workers).
//
// Every output line of split, strict and union ends with CR LF. A line longer than 256 MiB is
// refused with its number. A split that fails or is canceled removes every part it made; a merge
// writes through a temp beside the output, so a failed or canceled merge leaves an existing
// output as it was, and a merge never reads its own output (a wildcard may match it).
//
// The cancel flag is an atomic 64-bit integer another thread sets to non-zero; it and the progress
// callback are looked at every 512 input lines (and per file and 256 KB block when copying raw).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Header modes of both requests.
inline constexpr int64_t kDatasetHeaderByExtension = 0;  // .csv / .tsv (any case) has a header
inline constexpr int64_t kDatasetHeader = 1;
inline constexpr int64_t kDatasetNoHeader = 2;

struct SplitOptions {
  std::string inputPath;
  std::string outputDir;  // empty: "./split_out"
  int64_t linesPerPart = 0;
  int64_t sizePerPartMb = 0;  // 1 MB = 1,048,576 bytes
  std::string column;         // a header name (trimmed, any case) or a 0-based number
  int64_t headerMode = kDatasetHeaderByExtension;
  std::string delimiter;      // empty: a tab for .tsv, else ","
};

struct SplitPartFile {
  std::string path;
  int64_t lines = 0;  // data lines, the header not counted
  int64_t bytes = 0;  // header and line ends included
};

struct SplitResult {
  int64_t success = 0;
  int64_t canceled = 0;
  int64_t exitCode = 1;  // 0 done, 1 file error, 2 usage error, 130 canceled
  std::string errorMessage;
  int64_t totalLines = 0;
  int64_t totalBytes = 0;
  int64_t elapsedMs = 0;
  std::vector<SplitPartFile> files;
};

struct MergeOptions {
  std::string inputPattern;             // used when inputList is empty: "a,b", a wildcard, or one path
  std::vector<std::string> inputList;
  std::string outputPath;
  std::string schemaMode;               // "strict" (also empty), "union" or "raw", any case
  int64_t headerMode = kDatasetHeaderByExtension;  // of the output's extension
  std::string delimiter;                // empty: a tab for a .tsv output, else ","
};

struct MergeResult {
  int64_t success = 0;
  int64_t canceled = 0;
  int64_t exitCode = 1;  // 0 done, 1 file or schema error, 2 usage error, 130 canceled
  std::string errorMessage;
  int64_t totalLines = 0;  // the header line included
  int64_t totalBytes = 0;
  int64_t files = 0;
  int64_t elapsedMs = 0;
};

// (0, lines so far, bytes so far, user data).
using DatasetProgress = void (*)(int64_t percent, int64_t lines, int64_t bytes, void* user);

// Both answer the exit code.
int SplitDataset(const SplitOptions& options, DatasetProgress progress, const std::atomic<int64_t>* cancelFlag,
                 SplitResult* result, void* user);
int MergeDatasets(const MergeOptions& options, DatasetProgress progress, const std::atomic<int64_t>* cancelFlag,
                  MergeResult* result, void* user);

// The text usable as part of a file name: \ / : * ? " < > | and control characters become "_",
// line breaks go, spaces are trimmed; "unnamed" when nothing is left.
std::string SanitizeSplitFileName(const std::string& text);
