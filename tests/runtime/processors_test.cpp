// The processors a process may use: bound to fewer, it counts fewer.
#include "runtime/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <vector>

namespace {

TEST(Processors, TheCountFollowsTheProcessorsTheThreadIsBoundTo) {
  const unsigned all = rt::usableProcessors();
  EXPECT_GE(all, 1u);
  if (std::thread::hardware_concurrency() > 0) {
    EXPECT_LE(all, std::thread::hardware_concurrency());
  }

  // A thread of its own, bound to one processor of its set and then to two.
  std::thread([all] {
    cpu_set_t mine;
    ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &mine)) cpus.push_back(c);
    for (size_t want : {size_t{1}, size_t{2}}) {
      if (cpus.size() < want) break;
      cpu_set_t bound;
      CPU_ZERO(&bound);
      for (size_t i = 0; i < want; ++i) CPU_SET(cpus[i], &bound);
      ASSERT_EQ(::sched_setaffinity(0, sizeof bound, &bound), 0);
      EXPECT_EQ(rt::usableProcessors(), std::min<unsigned>(all, static_cast<unsigned>(want)));
    }
  }).join();
}

}  // namespace
