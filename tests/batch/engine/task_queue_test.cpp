#include "batch/engine/task_queue.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "batch/engine/ssh_queue.h"

namespace batch::engine {
namespace {

TEST(QueueTest, FirstInFirstOutAndEmptyGivesNothing) {
  auto q = NewQueue();
  EXPECT_FALSE(q->Dequeue());
  for (int64_t id : {5, 3, 9}) q->Enqueue(TaskQueue{.QueueId = id});
  EXPECT_EQ(q->Dequeue()->QueueId, 5);
  q->Enqueue(TaskQueue{.QueueId = 11});
  EXPECT_EQ(q->Dequeue()->QueueId, 3);
  EXPECT_EQ(q->Dequeue()->QueueId, 9);
  EXPECT_EQ(q->Dequeue()->QueueId, 11);
  EXPECT_FALSE(q->Dequeue());
  // An emptied queue takes new values as a fresh one does.
  q->Enqueue(TaskQueue{.QueueId = 1});
  EXPECT_EQ(q->Dequeue()->QueueId, 1);
}

TEST(QueueTest, ProducerAndConsumerLoseNothing) {
  Queue<int> q;
  constexpr int kCount = 20000;
  std::thread producer([&] {
    for (int i = 0; i < kCount; ++i) q.Enqueue(i);
  });
  std::vector<int> got;
  while (static_cast<int>(got.size()) < kCount) {
    if (auto v = q.Dequeue()) got.push_back(*v);
  }
  producer.join();
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(got[i], i);
}

TEST(QueueTest, TaskFromRowCopiesTheColumns) {
  core::Row row{{"queue_id", int64_t{7}}, {"record_id", int64_t{2}}, {"script_id", int64_t{3}}, {"ssh_id", int64_t{4}},
                {"status", int64_t{0}},   {"result", ""},             {"start_time", int64_t{0}}, {"end_time", int64_t{0}},
                {"create_time", int64_t{1700000000}}};
  TaskQueue t = TaskFromRow(row);
  EXPECT_EQ(t.QueueId, 7);
  EXPECT_EQ(t.RecordId, 2);
  EXPECT_EQ(t.ScriptId, 3);
  EXPECT_EQ(t.SshId, 4);
  EXPECT_EQ(t.CreateTime, 1700000000);
  EXPECT_EQ(t.Command, "");
}

TEST(SshQueueTest, OneQueuePerServerMadeOnFirstUse) {
  ServerQueues queues;
  auto a = queues.For(3);
  EXPECT_EQ(queues.For(3), a);
  EXPECT_NE(queues.For(5), a);
  EXPECT_EQ(queues.Entries().size(), 2u);
}

}  // namespace
}  // namespace batch::engine
