// The PostgreSQL client library is loaded with the first connection; one that
// cannot be loaded, or that lacks a function, is an error naming what is missing.
#include "runtime/pg_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PgLibrary, LoadsTheSystemsAndRefusesMissingOrIncompleteOnes) {
  std::string why;
  const rt::PgCalls* calls = rt::pgCalls(why);
  ASSERT_NE(calls, nullptr) << why;
  EXPECT_EQ(&rt::pq(), calls);
  // A connection that cannot be made is a value to look at, not a crash.
  const char* keys[] = {"host", "connect_timeout", nullptr};
  const char* vals[] = {"/nonexistent-zeph-socket-dir", "1", nullptr};
  PGconn* c = calls->PQconnectdbParams(keys, vals, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(calls->PQstatus(c), CONNECTION_BAD);
  EXPECT_NE(std::string(calls->PQerrorMessage(c)), "");
  calls->PQfinish(c);

  struct Case {
    const char* soname;
    const char* says;
  } cases[] = {{"libpq-not-installed.so.5", "libpq-not-installed.so.5"},
               {"libm.so.6", "libm.so.6 has no PQconnectdbParams"}};
  for (const Case& k : cases) {
    rt::PgCalls loaded;
    EXPECT_FALSE(rt::loadPg(k.soname, loaded, why)) << k.soname;
    EXPECT_EQ(why.rfind("PostgreSQL storage needs libpq: ", 0), 0u) << why;
    EXPECT_NE(why.find(k.says), std::string::npos) << why;
    EXPECT_EQ(loaded.PQexec, nullptr);
  }
}

}  // namespace
