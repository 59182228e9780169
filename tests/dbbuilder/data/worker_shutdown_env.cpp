// Found-set counts run on registered worker threads, which the program joins at shutdown. Here
// every test joins the ones it started before the next test begins: the worker registry is a
// global like any other, and a process forked by a later test must not inherit them.
#include <gtest/gtest.h>

#include "core/work/worker_registry.h"

namespace {

class JoinWorkersAfterEachTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { ShutdownWorkers(); }
};

class JoinWorkers : public ::testing::Environment {
 public:
  void SetUp() override { ::testing::UnitTest::GetInstance()->listeners().Append(new JoinWorkersAfterEachTest); }
  void TearDown() override { ShutdownWorkers(); }
};

const ::testing::Environment* const g_joinWorkers = ::testing::AddGlobalTestEnvironment(new JoinWorkers);

}  // namespace
