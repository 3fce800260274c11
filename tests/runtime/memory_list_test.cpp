#include "runtime/memory_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rt::errorCode;

std::vector<std::string> contents(rt::MemoryList<std::string>& list) {
  std::vector<std::string> out;
  std::string e;
  for (int64_t i = 1; list.get(i, e); ++i) out.push_back(e);
  return out;
}

TEST(MemoryList, AddAtTheEndOrAtAPosition) {
  rt::MemoryList<std::string> list;
  list.add("b");
  list.add("d");
  list.add("a", 1);     // a table's backward fill inserts at position 1
  list.add("c", 3);
  list.add("e", 99);    // beyond the end: at the end
  EXPECT_EQ(contents(list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(list.count(), 5);
  list.add("x", 0);
  EXPECT_EQ(errorCode(), rt::EntryNotFound);
  EXPECT_EQ(list.count(), 5);
}

TEST(MemoryList, GetPutDeleteActOnTheCurrentEntry) {
  rt::MemoryList<std::string> list;
  for (const char* s : {"a", "b", "c"}) list.add(s);
  std::string e = "unchanged";
  EXPECT_FALSE(list.get(4, e));
  EXPECT_EQ(errorCode(), rt::EntryNotFound);
  EXPECT_EQ(e, "unchanged");
  EXPECT_FALSE(list.get(0, e));

  ASSERT_TRUE(list.get(2, e));
  EXPECT_EQ(errorCode(), 0);
  EXPECT_EQ(list.current(), 2);
  list.put("B");
  list.remove(1);       // a full page drops its first entry
  EXPECT_EQ(contents(list), (std::vector<std::string>{"B", "c"}));
  list.get(2, e);
  list.remove();
  list.remove();        // nothing current after a delete
  EXPECT_EQ(errorCode(), rt::EntryNotFound);
  list.put("z");
  EXPECT_EQ(errorCode(), rt::EntryNotFound);
  EXPECT_EQ(contents(list), (std::vector<std::string>{"B"}));
  list.free();
  EXPECT_EQ(list.count(), 0);
  EXPECT_FALSE(list.get(1, e));  // an empty page: 30, which the table clears
  EXPECT_EQ(errorCode(), rt::EntryNotFound);
}

}  // namespace
