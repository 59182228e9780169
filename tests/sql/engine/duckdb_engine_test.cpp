// The analytical engine loaded at run time: finding the library, running statements in fresh
// in-memory databases, reading CSV and Parquet, interrupting from another thread, and what every
// caller sees when the library is missing.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/text/sql_literal.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_api.h"
#include "sql/engine/duckdb_memory.h"
#include "platform/os/folders.h"
#include "tests/sql/engine_test_support.h"

namespace {

using EngineTest::kBuiltLibrary;
using EngineTest::Lit;
using EngineTest::ReadBytes;
using EngineTest::WriteBytes;
// A real shared library of ours that exports none of the engine's names.
const std::string kOtherLibrary = std::string(QUORVEX_BIN_DIR) + "/../lib/libquorvex_core.so";

// Every test starts from an unloaded engine that will find the build's copy of the library.
class DuckDbEngine : public testing::Test {
 protected:
  void SetUp() override {
    UnloadDuckDbLibrary();
    G_DuckDbLibrarySetting = nullptr;
    EngineTest::UseBuiltLibrary();
    dir_ = EngineTest::TestFolder();
  }
  void TearDown() override {
    G_DuckDbLibrarySetting = nullptr;
    setenv("QUORVEX_DUCKDB_LIB", kBuiltLibrary.c_str(), 1);
  }

  // The first cell of a query's result as text, through an instance of our own.
  std::string FirstCell(const std::string& sql) {
    DuckDbInstance instance;
    std::u16string error;
    EXPECT_EQ(DuckDbOpenInstance(instance, &error), 1) << Utf16ToUtf8(error);
    const DuckDbApi& api = G_DuckDbApi;
    duckdb_result result{};
    std::string cell = "<failed>";
    if (api.duckdb_query(instance.connection, sql.c_str(), &result) == DuckDBSuccess) {
      char* text = api.duckdb_value_varchar(&result, 0, 0);
      cell = text ? text : "<null>";
      api.duckdb_free(text);
    } else {
      cell = std::string("<error> ") + api.duckdb_result_error(&result);
    }
    api.duckdb_destroy_result(&result);
    DuckDbCloseInstance(instance);
    return cell;
  }

  std::string dir_;
};

TEST_F(DuckDbEngine, LoadsTheLibraryAndBindsEveryEntryPoint) {
  ASSERT_EQ(DuckDbAvailable(), 1);
  EXPECT_EQ(DuckDbLoadedLibraryPath(), kBuiltLibrary);
  const DuckDbApi& api = G_DuckDbApi;
  const void* points[] = {
      reinterpret_cast<void*>(api.duckdb_open),         reinterpret_cast<void*>(api.duckdb_close),
      reinterpret_cast<void*>(api.duckdb_connect),      reinterpret_cast<void*>(api.duckdb_disconnect),
      reinterpret_cast<void*>(api.duckdb_query),        reinterpret_cast<void*>(api.duckdb_destroy_result),
      reinterpret_cast<void*>(api.duckdb_row_count),    reinterpret_cast<void*>(api.duckdb_column_count),
      reinterpret_cast<void*>(api.duckdb_column_name),  reinterpret_cast<void*>(api.duckdb_column_type),
      reinterpret_cast<void*>(api.duckdb_value_varchar), reinterpret_cast<void*>(api.duckdb_value_int64),
      reinterpret_cast<void*>(api.duckdb_result_error), reinterpret_cast<void*>(api.duckdb_free),
      reinterpret_cast<void*>(api.duckdb_library_version), reinterpret_cast<void*>(api.duckdb_interrupt)};
  for (size_t i = 0; i < std::size(points); ++i) EXPECT_NE(points[i], nullptr) << "entry point " << i;

  // version() answers what the library says of itself.
  EXPECT_EQ(FirstCell("SELECT version()"), api.duckdb_library_version());
  EXPECT_EQ(DuckDbExecuteInMemory(u"SELECT version();", nullptr, nullptr, 1024), 1);

  // Unloading and loading again works (the shutdown path, and a later request).
  UnloadDuckDbLibrary();
  EXPECT_EQ(G_DuckDbApi.duckdb_query, nullptr);
  EXPECT_EQ(DuckDbLoadedLibraryPath(), "");
  ASSERT_EQ(DuckDbAvailable(), 1);
  EXPECT_EQ(FirstCell("SELECT 40 + 2"), "42");
}

// Beside the build's engine lies its lookup scope: the engine comes in through it, and the
// allocator its calls reach is the program's own, so what one allocates the other may free.
TEST_F(DuckDbEngine, ComesInThroughItsLookupScopeWithTheProgramsAllocator) {
  const std::string scope = std::string(QUORVEX_BIN_DIR) + "/libquorvex_engine_scope.so";
  if (!std::filesystem::exists(scope)) GTEST_SKIP() << "this build has no lookup scope (a sanitizer build)";
  ASSERT_EQ(DuckDbAvailable(), 1);
  void* library = G_DuckDbApi.library.load(std::memory_order_acquire);
  EXPECT_NE(dlsym(library, "QuorvexEngineScope"), nullptr);
  EXPECT_EQ(dlsym(library, "malloc"), dlsym(RTLD_DEFAULT, "malloc"));
  EXPECT_EQ(dlsym(library, "free"), dlsym(RTLD_DEFAULT, "free"));
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(G_DuckDbApi.duckdb_open), &info), 0);
  EXPECT_EQ(std::filesystem::canonical(info.dli_fname), std::filesystem::canonical(kBuiltLibrary));
  EXPECT_EQ(FirstCell("SELECT string_agg(x::VARCHAR, ',') FROM range(3) t(x)"), "0,1,2");

  // Closed and opened again the same way.
  UnloadDuckDbLibrary();
  ASSERT_EQ(DuckDbAvailable(), 1);
  EXPECT_NE(dlsym(G_DuckDbApi.library.load(std::memory_order_acquire), "QuorvexEngineScope"), nullptr);
  EXPECT_EQ(FirstCell("SELECT 6 * 7"), "42");
}

TEST_F(DuckDbEngine, EveryDatabaseIsSetUpAgainstDownloadsAndSpillsIntoThePrivateTempFolder) {
  EXPECT_EQ(FirstCell("SELECT current_setting('autoinstall_known_extensions')"), "false");
  EXPECT_EQ(FirstCell("SELECT current_setting('autoload_known_extensions')"), "false");

  DuckDbInstance instance;
  ASSERT_EQ(DuckDbOpenInstance(instance, nullptr, 256), 1);
  const std::string privateTemp = Platform_Folders::EnsurePrivateTempDir();
  ASSERT_FALSE(privateTemp.empty());
  EXPECT_EQ(instance.tempDir.rfind(privateTemp + "/duckdb-", 0), 0u) << instance.tempDir;
  // Force the engine to spill: a sort far bigger than a tiny memory limit.
  const std::u16string spill =
      u"SET max_memory = '32MB'; SET threads = 2; CREATE TABLE big AS SELECT range AS k, md5(range::VARCHAR) AS v "
      u"FROM range(1500000); CREATE TABLE sorted AS SELECT * FROM big ORDER BY v;";
  std::u16string error;
  EXPECT_EQ(DuckDbRunStatement(instance, spill, &error, nullptr), 1) << Utf16ToUtf8(error);
  const std::string spillDir = instance.tempDir;
  EXPECT_TRUE(std::filesystem::is_directory(spillDir)) << "the engine spilled somewhere else";
  DuckDbInstance other;
  ASSERT_EQ(DuckDbOpenInstance(other, nullptr), 1);
  EXPECT_NE(other.tempDir, spillDir) << "two databases must never share a spill folder";
  DuckDbCloseInstance(other);
  DuckDbCloseInstance(instance);
  EXPECT_FALSE(std::filesystem::exists(spillDir));
}

TEST_F(DuckDbEngine, MemoryLimitIsSentOnlyWhenPositive) {
  auto maxMemory = [](int64_t limitMb) {
    DuckDbInstance instance;
    std::string value = "<not opened>";
    if (DuckDbOpenInstance(instance, nullptr, limitMb)) {
      duckdb_result result{};
      if (G_DuckDbApi.duckdb_query(instance.connection, "SELECT current_setting('max_memory')", &result) == DuckDBSuccess) {
        char* text = G_DuckDbApi.duckdb_value_varchar(&result, 0, 0);
        value = text ? text : "<null>";
        G_DuckDbApi.duckdb_free(text);
      }
      G_DuckDbApi.duckdb_destroy_result(&result);
    }
    DuckDbCloseInstance(instance);
    return value;
  };
  EXPECT_EQ(maxMemory(300), "286.1 MiB");  // the engine's megabytes are 10^6 bytes
  const std::string engineDefault = maxMemory(0);
  EXPECT_NE(engineDefault, "286.1 MiB");
  EXPECT_EQ(maxMemory(-5), engineDefault);
}

// A database opened ahead goes to the next open with its memory limit, once, and is as fresh and
// set up as any other; another limit opens its own.
TEST_F(DuckDbEngine, ASpareDatabaseIsTakenOnceByTheSameLimit) {
  DuckDbOpenSpareInstance(300);  // not loaded yet: nothing opens
  ASSERT_EQ(DuckDbAvailable(), 1);
  DuckDbOpenSpareInstance(300);
  DuckDbInstance other;
  ASSERT_EQ(DuckDbOpenInstance(other, nullptr, 200), 1);  // not the spare's limit
  DuckDbInstance first;
  ASSERT_EQ(DuckDbOpenInstance(first, nullptr, 300), 1);
  EXPECT_NE(first.tempDir, other.tempDir);
  std::u16string error;
  EXPECT_EQ(DuckDbRunStatement(first, u"CREATE TABLE left_over AS SELECT 1 AS a", &error, nullptr), 1)
      << Utf16ToUtf8(error);
  const std::string spareSpill = first.tempDir;
  DuckDbCloseInstance(first);
  DuckDbCloseInstance(other);
  EXPECT_FALSE(std::filesystem::exists(spareSpill));
  DuckDbOpenSpareInstance(300);
  EXPECT_EQ(FirstCell("SELECT current_setting('autoinstall_known_extensions')"), "false");  // limit 0: not taken
  DuckDbInstance second;
  ASSERT_EQ(DuckDbOpenInstance(second, nullptr, 300), 1);
  duckdb_result result{};
  EXPECT_NE(G_DuckDbApi.duckdb_query(second.connection, "SELECT * FROM left_over", &result), DuckDBSuccess);
  G_DuckDbApi.duckdb_destroy_result(&result);
  ASSERT_EQ(G_DuckDbApi.duckdb_query(second.connection, "SELECT current_setting('max_memory')", &result), DuckDBSuccess);
  char* text = G_DuckDbApi.duckdb_value_varchar(&result, 0, 0);
  EXPECT_STREQ(text, "286.1 MiB");
  G_DuckDbApi.duckdb_free(text);
  G_DuckDbApi.duckdb_destroy_result(&result);
  DuckDbCloseInstance(second);
  // One left open goes with the library.
  DuckDbOpenSpareInstance(300);
  UnloadDuckDbLibrary();
  DuckDbCloseSpareInstance();
  EXPECT_EQ(DuckDbAvailable(), 1);
}

// The first load may come from several threads at once (a worker and the GUI thread).
TEST_F(DuckDbEngine, ConcurrentFirstUseLoadsOnceAndEveryStatementRuns) {
  std::atomic<int> succeeded{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([t, &succeeded, this] {
      const std::string out = dir_ + "/t" + std::to_string(t) + ".csv";
      std::u16string error;
      if (DuckDbExecuteInMemory(u"COPY (SELECT " + Utf8ToUtf16(std::to_string(t)) + u" AS t) TO '" + Lit(out) + u"';",
                                &error, nullptr, 256) == 1 &&
          ReadBytes(out) == "t\n" + std::to_string(t) + "\n") {
        ++succeeded;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(succeeded.load(), 6);
  EXPECT_EQ(DuckDbLoadedLibraryPath(), kBuiltLibrary);
}

TEST_F(DuckDbEngine, GroupsAHundredThousandRowCsv) {
  const std::string csv = dir_ + "/sales.csv";
  const std::string out = dir_ + "/groups.csv";
  std::string text = "id,region,amount\n";
  const char* regions[] = {"north", "south", "east", "west"};
  int64_t sums[4] = {0, 0, 0, 0};
  int64_t counts[4] = {0, 0, 0, 0};
  for (int i = 0; i < 100000; ++i) {
    const int r = (i * 7) % 4;
    const int amount = i % 1000;
    sums[r] += amount;
    ++counts[r];
    text += std::to_string(i) + "," + regions[r] + "," + std::to_string(amount) + "\n";
  }
  WriteBytes(csv, text);

  const std::u16string sql = u"COPY (SELECT region, count(*) AS n, sum(amount) AS total FROM read_csv_auto('" +
                             Lit(csv) + u"') GROUP BY region ORDER BY region) TO '" + Lit(out) +
                             u"' (HEADER, DELIMITER ',');";
  std::u16string error;
  ASSERT_EQ(DuckDbExecuteInMemory(sql, &error, nullptr, 1024), 1) << Utf16ToUtf8(error);
  std::string expected = "region,n,total\n";
  for (int r : {2, 0, 1, 3}) {  // east, north, south, west
    expected += std::string(regions[r]) + "," + std::to_string(counts[r]) + "," + std::to_string(sums[r]) + "\n";
  }
  EXPECT_EQ(ReadBytes(out), expected);
}

TEST_F(DuckDbEngine, WritesParquetAndReadsItBack) {
  // The folder holds a single quote, so the path literal has to double it.
  const std::string folder = dir_ + "/o'neil data";
  std::filesystem::create_directories(folder);
  const std::string parquet = folder + "/numbers.parquet";
  const std::string out = folder + "/check.csv";
  std::u16string error;
  ASSERT_EQ(DuckDbExecuteInMemory(u"COPY (SELECT range AS n, 'item ' || range AS label FROM range(5000)) TO '" +
                                      Lit(parquet) + u"' (FORMAT PARQUET);",
                                  &error, nullptr, 0),
            1)
      << Utf16ToUtf8(error);
  ASSERT_TRUE(std::filesystem::exists(parquet));
  ASSERT_EQ(DuckDbExecuteInMemory(u"COPY (SELECT count(*) AS c, sum(n) AS s, max(label) AS m FROM read_parquet('" +
                                      Lit(parquet) + u"')) TO '" + Lit(out) + u"' (HEADER, DELIMITER ',');",
                                  &error, nullptr, 0),
            1)
      << Utf16ToUtf8(error);
  EXPECT_EQ(ReadBytes(out), "c,s,m\n5000,12497500,item 999\n");
}

TEST_F(DuckDbEngine, FailingStatementsHandBackTheEngineMessage) {
  std::u16string error = u"untouched";
  EXPECT_EQ(DuckDbExecuteInMemory(u"SELECT 1;", &error, nullptr, 0), 1);
  EXPECT_EQ(error, u"untouched");

  const struct {
    const char16_t* sql;
    const char* fragment;
  } cases[] = {
      {u"SELEC 1", "syntax error"},
      {u"SELECT invalid_col FROM range(3)", "\"invalid_col\""},
      {u"SELECT * FROM read_csv('/nonexistent/folder/x.csv')", "/nonexistent/folder/x.csv"},
  };
  for (const auto& c : cases) {
    error.clear();
    EXPECT_EQ(DuckDbExecuteInMemory(c.sql, &error, nullptr, 0), 0) << Utf16ToUtf8(c.sql);
    EXPECT_NE(Utf16ToUtf8(error).find(c.fragment), std::string::npos) << Utf16ToUtf8(error);
  }
  // Each call had its own database: a table made in one call is gone in the next.
  EXPECT_EQ(DuckDbExecuteInMemory(u"CREATE TABLE t AS SELECT 1 AS x;", &error, nullptr, 0), 1);
  EXPECT_EQ(DuckDbExecuteInMemory(u"SELECT * FROM t;", &error, nullptr, 0), 0);
  EXPECT_NE(Utf16ToUtf8(error).find("t"), std::string::npos);
}

// Calls DuckDbInterrupt until the statement on the other thread has ended. The statement would
// run for minutes on its own; an interrupt that lands before it has started is simply repeated.
void InterruptUntilDone(DuckDbConnectionPlace& place, const std::atomic<bool>& done) {
  while (!done.load()) {
    DuckDbInterrupt(place);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

constexpr char16_t kLongQuery[] = u"SELECT sum(range * 2 % 7) FROM range(200000000000);";

TEST_F(DuckDbEngine, InterruptFromAnotherThreadStopsTheStatement) {
  DuckDbConnectionPlace place;
  EXPECT_FALSE(DuckDbInterrupt(place)) << "nothing runs yet";

  // Through the one-shot runner.
  {
    std::atomic<bool> done{false};
    std::u16string error;
    int ok = -1;
    std::thread worker([&] {
      ok = DuckDbExecuteInMemory(kLongQuery, &error, &place, 0);
      done = true;
    });
    InterruptUntilDone(place, done);
    worker.join();
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(Utf16ToUtf8(error), "INTERRUPT Error: Interrupted!");
    EXPECT_FALSE(DuckDbInterrupt(place)) << "the closed connection must be gone from the place";
  }

  // On a database that stays open: the connection is still usable afterwards.
  {
    DuckDbInstance instance;
    ASSERT_EQ(DuckDbOpenInstance(instance, nullptr), 1);
    std::atomic<bool> done{false};
    std::u16string error;
    int ok = -1;
    std::thread worker([&] {
      ok = DuckDbRunStatement(instance, kLongQuery, &error, &place);
      done = true;
    });
    InterruptUntilDone(place, done);
    worker.join();
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(Utf16ToUtf8(error), "INTERRUPT Error: Interrupted!");
    const std::string out = dir_ + "/after.csv";
    EXPECT_EQ(DuckDbRunStatement(instance, u"COPY (SELECT 6 * 7 AS x) TO '" + Lit(out) + u"' (HEADER);", &error,
                                 &place),
              1)
        << Utf16ToUtf8(error);
    EXPECT_EQ(ReadBytes(out), "x\n42\n");
    DuckDbCloseInstance(instance);
  }
}

// What every caller sees when the search finds no usable library; "" when all is as it should
// be, else what went wrong. Ends by putting the library back, which the next request must find.
std::string CheckNotAvailable(const std::string& setting, const std::string& env) {
  std::string problems;
  auto expect = [&problems](bool ok, const char* what) {
    if (!ok) problems += std::string(what) + "\n";
  };
  G_DuckDbLibrarySetting = [setting] { return setting; };
  setenv("QUORVEX_DUCKDB_LIB", env.c_str(), 1);

  expect(DuckDbAvailable() == 0, "DuckDbAvailable answered 1");
  expect(LoadDuckDbLibrary() == 0, "LoadDuckDbLibrary answered 1");
  expect(G_DuckDbApi.library.load() == nullptr && G_DuckDbApi.duckdb_open == nullptr, "entry points are bound");
  std::u16string error;
  expect(DuckDbExecuteInMemory(u"SELECT 1;", &error, nullptr, 1024) == 0, "DuckDbExecuteInMemory succeeded");
  expect(error == kDuckDbNotAvailable, "DuckDbExecuteInMemory's message");
  DuckDbInstance instance;
  error.clear();
  expect(DuckDbOpenInstance(instance, &error) == 0, "DuckDbOpenInstance succeeded");
  expect(error == kDuckDbNotAvailable, "DuckDbOpenInstance's message");
  expect(instance.database == nullptr && instance.connection == nullptr, "an instance was left open");
  DuckDbCloseInstance(instance);  // harmless on what never opened
  DuckDbConnectionPlace place;
  expect(!DuckDbInterrupt(place), "DuckDbInterrupt answered true");
  expect(DuckDbExecuteInMemory(u"SELECT 1;", nullptr, &place, 0) == 0, "run without an error place succeeded");

  G_DuckDbLibrarySetting = nullptr;
  setenv("QUORVEX_DUCKDB_LIB", kBuiltLibrary.c_str(), 1);
  expect(DuckDbAvailable() == 1, "the library put back was not found by the next request");
  return problems;
}

// Each case runs in a fresh process: a library once loaded stays mapped after dlclose, where the
// system's own search (the last place) would find it again by its name.
TEST_F(DuckDbEngine, MissingLibraryMakesEveryCallerReportNotAvailable) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string empty = dir_ + "/no-engine-here";
  std::filesystem::create_directories(empty);
  const std::string zeroByte = dir_ + "/zero/libduckdb.so";
  std::filesystem::create_directories(dir_ + "/zero");
  WriteBytes(zeroByte, "");

  const struct {
    const char* what;
    std::string setting;
    std::string env;
  } cases[] = {
      {"env names an empty folder", "", empty},
      {"env names a file that does not exist", "", dir_ + "/missing/libduckdb.so"},
      {"setting and env name a zero-byte library", zeroByte, dir_ + "/zero"},
      {"env names a library without the engine's entry points", "", kOtherLibrary},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          const std::string problems = CheckNotAvailable(c.setting, c.env);
          std::fputs(problems.c_str(), stderr);
          std::_Exit(problems.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << c.what;
  }
}

TEST_F(DuckDbEngine, SearchOrderSkipsEmptyFilesAndPrefersTheSetting) {
  const std::string zeroByte = dir_ + "/libduckdb.so";
  WriteBytes(zeroByte, "");

  // A zero-byte setting is skipped and the environment variable's library is used.
  G_DuckDbLibrarySetting = [zeroByte] { return zeroByte; };
  setenv("QUORVEX_DUCKDB_LIB", QUORVEX_BIN_DIR, 1);  // a folder holding the library
  ASSERT_EQ(DuckDbAvailable(), 1);
  EXPECT_EQ(DuckDbLoadedLibraryPath(), kBuiltLibrary);

  // A usable setting wins over the environment variable.
  UnloadDuckDbLibrary();
  const std::string folder = std::string(QUORVEX_BIN_DIR) + "/";
  G_DuckDbLibrarySetting = [folder] { return folder; };
  setenv("QUORVEX_DUCKDB_LIB", zeroByte.c_str(), 1);
  ASSERT_EQ(DuckDbAvailable(), 1);
  EXPECT_EQ(DuckDbLoadedLibraryPath(), folder + "libduckdb.so");
}

}  // namespace
