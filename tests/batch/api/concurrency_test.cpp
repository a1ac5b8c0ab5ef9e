/*
 * Runs script creates and script lists from many threads at once. It checks that every call
 * succeeds and that each create leaves exactly one row and one log line.
 */
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "batch_fixture.h"

namespace batch_api_test {
namespace {

constexpr int kThreads = 16;
// 16 threads of 200 calls each, half of them creates, so 1600 scripts are expected.
constexpr int kCallsPerThread = 200;

using ConcurrencyTest = BatchApiTest;

// Handlers run one per connection thread; every statement waits for the
// process-wide lock in turn, so no answer is malformed and no row is lost.
TEST_F(ConcurrencyTest, SimultaneousCreatesAndListsLoseNothing) {
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < kCallsPerThread; ++i) {
        // Even calls create a script whose name is unique to its thread and call; odd calls list
        // five rows.
        Answer a = i % 2 == 0 ? Call(batch::api::CreateScript, {{"script_name", fmt::format("s-{}-{}", t, i)},
                                                                 {"type_id", "1"},
                                                                 {"content", "true"},
                                                                 {"script_type", "shell"}})
                              : Call(batch::api::GetScriptList, {{"rows", "5"}});
        if (!a.status) ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);

  std::set<std::string> names;
  // The names are collected in a set, so the count of distinct names shows that no create was
  // lost.
  for (const core::Row& r : BatchRows("scripts", "script_id")) names.insert(core::AsText(r.at("script_name")));
  EXPECT_EQ(names.size(), static_cast<size_t>(kThreads * kCallsPerThread / 2));
  EXPECT_EQ(LogContents().size(), static_cast<size_t>(kThreads * kCallsPerThread / 2));
  Answer last = Call(batch::api::GetScriptList);
  EXPECT_EQ(last.data["page"]["total_line"], kThreads * kCallsPerThread / 2);
}

}  // namespace
}  // namespace batch_api_test
