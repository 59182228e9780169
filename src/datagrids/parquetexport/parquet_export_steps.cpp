// The Parquet writer's shared steps; see parquet_export_steps.h.
#include "datagrids/parquetexport/parquet_export_steps.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <new>
#include <mutex>
#include <thread>
#include <utility>

#include "sql/engine/duckdb_memory.h"
#include "tabular/export/export_job.h"

// Supplies what both export roads share: temp names, the engine's memory limit, an interruptible
// statement run, and the final rename. A road names its temps, runs its statement, queues the slow
// releases on the job and publishes last. Temps are named by extending the target's own path,
// which keeps them in its directory so that publishing is a plain rename.
long long ParquetEngineMemoryMb() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  // A quarter of physical memory, 0 when sysconf fails: 8 GiB gives 2048, while 64 GiB is capped
  // at 4096 and a failure raised to 1024.
  const long long quarterMb = pages > 0 && pageSize > 0 ? (long long)pages / 4 * pageSize / (1 << 20) : 0;
  return std::clamp(quarterMb, 1024LL, 4096LL);
}

std::string ParquetTempBeside(const std::string& target, const char* suffix) {
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
  uint32_t r = 0;
  if (::getrandom(&r, sizeof r, 0) != ssize_t(sizeof r)) r = uint32_t(ms * 2654435761u);
  char hex[16];
  // The mask leaves at most eight hex digits, well within the buffer.
  std::snprintf(hex, sizeof hex, "%X", unsigned(r & 0x7fffffffu));
  return target + ".qv_tmp_" + std::to_string(ms) + "_" + hex + suffix;
}

int RunParquetStatement(DuckDbInstance& instance, const std::u16string& sql, ExportJob* job,
                        const std::atomic<bool>* stop) {
  DuckDbConnectionPlace place;
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  // Looks for a cancel every 20 ms; the statement's end wakes it at once (not at its next look).
  std::thread watcher([&] {
    std::unique_lock<std::mutex> lock(mutex);
    // wait_for returns false on each timeout, so the interrupt is repeated every 20 ms until the
    // statement ends.
    while (!ended.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; }))
      if (ExportCanceled(job) || (stop && stop->load())) DuckDbInterrupt(place);
  });
  const int ok = DuckDbRunStatement(instance, sql, nullptr, &place);
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Set under the mutex, or the watcher could miss the wake-up between its test and its wait.
    done = true;
  }
  ended.notify_one();
  // Joined before returning, since the watcher uses this function's locals by reference.
  watcher.join();
  return ok;
}

void CloseParquetInstanceAfterResult(ExportJob* job, DuckDbInstance& instance) {
  // The caller is left with an empty instance, so the handles have one owner.
  DuckDbInstance closing = std::exchange(instance, DuckDbInstance{});
  try {
    auto use = std::make_shared<DuckDbBackgroundUse>();
    job->releasesAfterResult.Add([closing, use]() mutable { DuckDbCloseInstance(closing); });
  } catch (const std::bad_alloc&) {
    // When queueing runs out of memory, the close happens now instead of being lost.
    DuckDbCloseInstance(closing);
  }
}

void RemoveParquetTempAfterResult(ExportJob* job, const std::string& path) {
  // An open descriptor keeps the file's pages after its name goes; its close gives them back.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ::unlink(path.c_str());
  if (fd >= 0) job->releasesAfterResult.Add([fd] { ::close(fd); });
}

std::u16string PlainCsvReadOptions(char16_t delimiter) {
  std::u16string options = u"delim='";
  options += delimiter;
  // A single quote is doubled to stay inside the SQL literal: delim=''''.
  if (delimiter == u'\'') options += u'\'';
  options += u"', quote='\"', escape='\"', allow_quoted_nulls=false";
  return options;
}

int PublishParquetTemp(const std::string& parquetTemp, ExportJob* job) {
  struct stat st {};
  const bool written = ::stat(parquetTemp.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  // The last look for a cancel; once the rename succeeds the export counts as done.
  if (!written || ExportCanceled(job) || std::rename(parquetTemp.c_str(), job->targetPath.c_str()) != 0) {
    ::unlink(parquetTemp.c_str());
    return ExportCanceled(job) ? 2 : 0;
  }
  return 1;
}
