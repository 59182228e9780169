#include "app/tabular/csv_join_wiring.h"

#include <atomic>
#include <memory>

#include "cli/data/cli_join.h"
#include "core/document/background/worker_events.h"
#include "core/files/path_identity.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "sql/engine/duckdb_memory.h"
#include "sql/run/sql_run.h"
#include "tabular/join/csv_hash_join.h"
#include "tabular/join/csv_join_job.h"
#include "tabular/ui/join/csv_join_wizard.h"

namespace {

// The query job of one wizard join on the command line's road, and where a cancel reaches its
// running statement.
struct EngineJoin {
  SqlRunJob job;
  DuckDbConnectionPlace place;
  std::atomic<int> stop{0};
};

EngineJoin& Engine(CsvJoinEngineRun& run) { return *static_cast<EngineJoin*>(run.engine.get()); }

// The statement `--join --in <left> --file2 <right> --on <leftKey>=<rightKey>` runs, its result
// columns named as the wizard names them.
std::u16string JoinQuery(const CsvJoinEngineRun& run) {
  std::vector<std::string> names;
  for (const std::u16string& name : run.columnNames) names.push_back(Utf16ToUtf8(name));
  return Utf8ToUtf16(CliBuildNamedJoinQuery(Document_Core::LexicalAbsolutePath(run.rightPath),
                                            Utf16ToUtf8(run.leftKey), Utf16ToUtf8(run.rightKey),
                                            Utf16ToUtf8(CsvJoinTypeWord(run.joinType)), names));
}

int StartEngineJoin(CsvJoinEngineRun& run) {
  auto engine = std::make_shared<EngineJoin>();
  engine->job.connectionPlace = &engine->place;
  engine->job.stop = &engine->stop;
  if (!PrepareSqlRunOnCsvFile(Utf8ToUtf16(run.leftPath), JoinQuery(run), engine->job)) {
    run.error = engine->job.error;
    return 0;
  }
  run.engine = engine;
  run.workerRunning.store(1);
  CsvJoinEngineRun* record = &run;
  EngineJoin* state = engine.get();  // the wizard's record owns it and outlives the worker's use
  const bool started = StartRegisteredWorker([record, state](WorkerHandle&) {
    PostWorkerEvent(Event_CsvJoinProgress, 10, record->window);
    // The outcome goes back as soon as it is final; the engine's database closes after.
    RunPreparedSql(state->job, [record, state] {
      record->ok = state->job.ok;
      record->error = state->job.error;
      const int64_t token = record->token;
      const bool current = IsBackgroundOpKind(kOpCsvJoin, token) && !IsBackgroundOpStale(token);
      const int window = record->window;
      const intptr_t data = reinterpret_cast<intptr_t>(record);
      record->workerRunning.store(0);  // nothing touches the record or the job after this
      if (current) {
        PostWorkerEvent(Event_CsvJoinProgress, 100, window);
        PostWorkerEvent(Event_CsvJoinDone, data, window);
      } else {
        PostWorkerEvent(Event_CsvJoinFailed, data, window);
      }
    });
  });
  if (started) return 1;
  run.workerRunning.store(0);
  run.engine.reset();
  return 0;
}

}  // namespace

void WireCsvJoin() {
  G_CsvJoinEngineSlots.start = StartEngineJoin;
  G_CsvJoinEngineSlots.interrupt = [](CsvJoinEngineRun& run) {
    if (!run.engine) return;
    Engine(run).stop.store(1);
    DuckDbInterrupt(Engine(run).place);
  };
  G_CsvJoinEngineSlots.openResult = [](CsvJoinEngineRun& run) {
    return run.engine && FinishSqlRun(Engine(run).job, true, nullptr, nullptr) ? 1 : 0;
  };
}
