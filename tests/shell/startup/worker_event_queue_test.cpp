// Worker events posted from other threads arrive through the runtime's queue once start-up has
// wired it, without any GUI context.
#include "shell/startup/worker_event_queue.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/document/background/progress_status.h"
#include "core/document/background/worker_events.h"

TEST(WorkerEventQueue, EventsFromAThreadReachTheHandlerThroughTheRuntime) {
  Shell_WireWorkerEventQueue();
  std::thread worker([] {
    PostWorkerPercent(Event_IndexingProgress, 40);
    PostWorkerPercent(Event_IndexingProgress, 70);
  });
  worker.join();
  EXPECT_EQ(HeadlessWorkerEventCount(), 0u);  // they went to the runtime's queue
  DispatchPendingEvents();
  EXPECT_EQ(G_StatusMessage, u"Indexing file... 70%");
  G_WorkerEventQueue = WorkerEventQueueSlots{};
  G_StatusMessage.clear();  // the next test must not see this one's message
}
