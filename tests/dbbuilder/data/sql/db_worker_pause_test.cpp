// Pausing a connection's workers without retiring it: a running worker is stopped and waited
// for, new ones are refused, one exclusive worker runs on, and the connection serves workers
// again once the pause ends.
#include "dbbuilder/data/sql/db_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dbb_test_files.h"
#include "dbbuilder/data/sql/db_access.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

TEST(DbWorkerPause, StopsTheWorkersLetsTheExclusiveOneRunAndEnds) {
  sqlite3* db = nullptr;
  ASSERT_EQ(DbOpen(U16(NewFolder() + "/p.sqlite"), false, &db), 0);
  auto life = DbConnectionLifeOf(db);
  std::atomic<int> state{0};  // 1 registered, 2 saw the stop and left
  std::thread worker([&] {
    DbWorkerScope scope(life, {});
    ASSERT_TRUE(scope.ok());
    state = 1;
    while (!scope.Stopped()) std::this_thread::yield();
    state = 2;
  });
  while (state.load() == 0) std::this_thread::yield();
  {
    DbWorkerPause pause(db);
    EXPECT_EQ(state.load(), 2) << "the pause waited for the running worker";
    DbWorkerScope refused(life, {});
    EXPECT_FALSE(refused.ok());
    DbWorkerScope exclusive(life, {}, true);
    EXPECT_TRUE(exclusive.ok());
    EXPECT_FALSE(exclusive.Stopped());
    EXPECT_TRUE(DbConnectionAlive(life)) << "not retired";
  }
  worker.join();
  {
    DbWorkerScope again(life, {});
    EXPECT_TRUE(again.ok());
    EXPECT_FALSE(again.Stopped());
  }
  DbClose(db);
  DbWorkerScope closed(life, {}, true);
  EXPECT_FALSE(closed.ok()) << "a retired connection takes no worker, exclusive or not";
}

}  // namespace
