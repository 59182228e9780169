// In-memory databases of the analytical engine; see duckdb_memory.h.
#include "sql/engine/duckdb_memory.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <utility>

#include "core/text/number_text.h"
#include "core/text/sql_literal.h"
#include "core/text/text_utf.h"
#include "platform/os/folders.h"
#include "sql/engine/duckdb_csv_read.h"

namespace {

std::atomic<uint64_t> g_instanceSerial{0};

// The adopted closers. A closer still listed when the program ends is joined then, never left
// to terminate it; a run ending on its own thread as the program does may still adopt one, so
// they are taken under the lock and joined outside it until none is left.
struct Closers {
  std::mutex lock;
  std::condition_variable released;  // a background use ended
  int uses = 0;                      // DuckDbBackgroundUse objects alive
  std::vector<std::thread> threads;
  std::vector<std::thread> Take() {
    std::lock_guard<std::mutex> guard(lock);
    return std::exchange(threads, {});
  }
  ~Closers() {
    for (std::vector<std::thread> taken = Take(); !taken.empty(); taken = Take())
      for (std::thread& thread : taken)
        if (thread.joinable()) thread.join();
  }
};

Closers& G_Closers() {
  static Closers closers;
  return closers;
}

void SetError(std::u16string* error, std::u16string_view text) {
  if (error) *error = std::u16string(text);
}

// A spill folder no other database uses: the engine deletes files by name pattern in its temp
// folder when a database closes, so two databases must never share one.
std::string NewSpillFolder() {
  const std::string base = Platform_Folders::EnsurePrivateTempDir();
  if (base.empty()) return "";
  return base + "/duckdb-" + FormatInt(static_cast<int64_t>(getpid())) + "-" +
         FormatInt(static_cast<int64_t>(g_instanceSerial.fetch_add(1) + 1));
}

// Runs one statement and reports the engine's message on failure.
bool RunStatement(duckdb_connection connection, const std::string& sql, std::u16string* error) {
  const DuckDbApi& api = G_DuckDbApi;
  duckdb_result result{};
  const bool ok = DuckDbQueryCsvAware(connection, sql, &result) == DuckDBSuccess;
  if (!ok && error && api.duckdb_result_error) {
    if (const char* text = api.duckdb_result_error(&result)) *error = Utf8ToUtf16(text);
  }
  api.duckdb_destroy_result(&result);
  return ok;
}

int OpenNow(DuckDbInstance& instance, std::u16string* error, int64_t memoryLimitMb);

// A database opened ahead of need, for the next DuckDbOpenInstance with the same memory limit.
struct Spare {
  std::mutex lock;
  std::condition_variable settled;  // an opening ended
  bool opening = false;
  bool present = false;
  int64_t memoryLimitMb = 0;
  DuckDbInstance instance;
  // Closed at the end of the program at the latest, while the engine's library is still there.
  ~Spare() {
    std::unique_lock<std::mutex> held(lock);
    settled.wait(held, [&] { return !opening; });
    DuckDbCloseInstance(instance);
  }
};

Spare& G_Spare() {
  static Spare spare;
  return spare;
}

// Takes the spare when it was opened with this limit, waiting for one being opened.
bool TakeSpare(DuckDbInstance& instance, int64_t memoryLimitMb) {
  Spare& spare = G_Spare();
  std::unique_lock<std::mutex> held(spare.lock);
  spare.settled.wait(held, [&] { return !spare.opening; });
  if (!spare.present || spare.memoryLimitMb != memoryLimitMb) return false;
  instance = std::exchange(spare.instance, DuckDbInstance{});
  spare.present = false;
  return true;
}

}  // namespace

void DuckDbOpenSpareInstance(int64_t memoryLimitMb) {
  Spare& spare = G_Spare();
  {
    std::lock_guard<std::mutex> guard(spare.lock);
    if (spare.opening || spare.present || !G_DuckDbApi.library.load(std::memory_order_acquire)) return;
    spare.opening = true;
  }
  try {
    auto use = std::make_shared<DuckDbBackgroundUse>();  // the library stays while the database opens
    DuckDbAdoptCloser(std::thread([memoryLimitMb, use] {
      DuckDbInstance opened;
      const bool ok = OpenNow(opened, nullptr, memoryLimitMb) != 0;
      Spare& spare = G_Spare();
      {
        std::lock_guard<std::mutex> guard(spare.lock);
        spare.opening = false;
        spare.present = ok;
        spare.memoryLimitMb = memoryLimitMb;
        spare.instance = opened;
      }
      spare.settled.notify_all();
    }));
  } catch (...) {
    std::lock_guard<std::mutex> guard(spare.lock);
    spare.opening = false;
  }
}

void DuckDbCloseSpareInstance() {
  Spare& spare = G_Spare();
  DuckDbInstance instance;
  {
    std::unique_lock<std::mutex> held(spare.lock);
    spare.settled.wait(held, [&] { return !spare.opening; });
    instance = std::exchange(spare.instance, DuckDbInstance{});
    spare.present = false;
  }
  DuckDbCloseInstance(instance);
}

int DuckDbOpenInstance(DuckDbInstance& instance, std::u16string* error, int64_t memoryLimitMb) {
  instance = DuckDbInstance{};
  if (G_DuckDbApi.library.load(std::memory_order_acquire) && TakeSpare(instance, memoryLimitMb)) return 1;
  return OpenNow(instance, error, memoryLimitMb);
}

namespace {

int OpenNow(DuckDbInstance& instance, std::u16string* error, int64_t memoryLimitMb) {
  if (!DuckDbAvailable()) {
    SetError(error, kDuckDbNotAvailable);
    return 0;
  }
  const DuckDbApi& api = G_DuckDbApi;
  if (api.duckdb_open(":memory:", &instance.database) != DuckDBSuccess) {
    instance.database = nullptr;
    SetError(error, u"Failed to open in-memory DuckDB instance");
    return 0;
  }
  if (api.duckdb_connect(instance.database, &instance.connection) != DuckDBSuccess) {
    instance.connection = nullptr;
    DuckDbCloseInstance(instance);
    SetError(error, u"Failed to connect to DuckDB instance");
    return 0;
  }

  // No spill folder at all rather than the engine's default ".tmp" in the working folder.
  instance.tempDir = NewSpillFolder();
  const std::string setup =
      "SET autoinstall_known_extensions = false; SET autoload_known_extensions = false; SET temp_directory = '" +
      SqlSingleQuotedBody(std::string_view(instance.tempDir)) + "';";
  std::u16string setupError;
  if (!RunStatement(instance.connection, setup, &setupError)) {
    DuckDbCloseInstance(instance);
    SetError(error, setupError.empty() ? u"Failed to configure DuckDB instance" : setupError);
    return 0;
  }

  // A memory limit the engine refuses is not worth failing the statement for.
  if (memoryLimitMb > 0) RunStatement(instance.connection, "SET max_memory = '" + FormatInt(memoryLimitMb) + "MB';", nullptr);
  return 1;
}

}  // namespace

void DuckDbCloseInstance(DuckDbInstance& instance) {
  const DuckDbApi& api = G_DuckDbApi;
  if (instance.connection && api.duckdb_disconnect) api.duckdb_disconnect(&instance.connection);
  if (instance.database && api.duckdb_close) api.duckdb_close(&instance.database);
  instance.connection = nullptr;
  instance.database = nullptr;
  if (!instance.tempDir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(instance.tempDir, ec);
    instance.tempDir.clear();
  }
}

int DuckDbRunStatement(DuckDbInstance& instance, std::u16string_view sql, std::u16string* error,
                       DuckDbConnectionPlace* connectionPlace) {
  if (!instance.connection) {
    SetError(error, u"Failed to connect to DuckDB instance");
    return 0;
  }
  if (connectionPlace) {
    std::lock_guard<std::mutex> guard(connectionPlace->lock);
    connectionPlace->connection = instance.connection;
  }
  const bool ok = RunStatement(instance.connection, Utf16ToUtf8(sql), error);
  if (connectionPlace) {
    std::lock_guard<std::mutex> guard(connectionPlace->lock);
    connectionPlace->connection = nullptr;
  }
  return ok ? 1 : 0;
}

int DuckDbExecuteInMemory(std::u16string_view sql, std::u16string* error, DuckDbConnectionPlace* connectionPlace,
                          int64_t memoryLimitMb) {
  DuckDbInstance instance;
  if (!DuckDbOpenInstance(instance, error, memoryLimitMb)) return 0;
  const int ok = DuckDbRunStatement(instance, sql, error, connectionPlace);
  DuckDbCloseInstance(instance);
  return ok;
}

bool DuckDbInterrupt(DuckDbConnectionPlace& place) {
  std::lock_guard<std::mutex> guard(place.lock);
  if (!place.connection || !G_DuckDbApi.duckdb_interrupt) return false;
  G_DuckDbApi.duckdb_interrupt(place.connection);
  return true;
}

void DuckDbAdoptCloser(std::thread closer) {
  if (!closer.joinable()) return;
  Closers& closers = G_Closers();
  std::lock_guard<std::mutex> guard(closers.lock);
  closers.threads.push_back(std::move(closer));
}

std::vector<std::thread> DuckDbTakeClosers() { return G_Closers().Take(); }

size_t DuckDbJoinClosers() {
  std::vector<std::thread> threads = DuckDbTakeClosers();  // joined outside the lock: a cancel may adopt meanwhile
  for (std::thread& thread : threads)
    if (thread.joinable()) thread.join();
  return threads.size();
}

DuckDbBackgroundUse::DuckDbBackgroundUse() {
  Closers& closers = G_Closers();
  std::lock_guard<std::mutex> guard(closers.lock);
  ++closers.uses;
}

DuckDbBackgroundUse::~DuckDbBackgroundUse() {
  Closers& closers = G_Closers();
  {
    std::lock_guard<std::mutex> guard(closers.lock);
    --closers.uses;
  }
  closers.released.notify_all();
}

void DuckDbWaitForBackgroundWork() {
  Closers& closers = G_Closers();
  {
    std::unique_lock<std::mutex> guard(closers.lock);
    closers.released.wait(guard, [&] { return closers.uses == 0; });
  }
  DuckDbJoinClosers();
}

int64_t DuckDbCountStatements(DuckDbInstance& instance, std::u16string_view sql, std::u16string* parseError) {
  const DuckDbApi& api = G_DuckDbApi;
  if (!instance.connection || !api.duckdb_extract_statements || !api.duckdb_destroy_extracted) return -1;
  duckdb_extracted_statements extracted = nullptr;
  const idx_t count = api.duckdb_extract_statements(instance.connection, Utf16ToUtf8(sql).c_str(), &extracted);
  if (count == 0 && parseError && extracted && api.duckdb_extract_statements_error) {
    if (const char* text = api.duckdb_extract_statements_error(extracted)) *parseError = Utf8ToUtf16(text);
  }
  api.duckdb_destroy_extracted(&extracted);
  return static_cast<int64_t>(count);
}
