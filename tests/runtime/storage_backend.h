// Which storage the record-file tests run on. The same test sources build twice:
// runtime_tests on local SQLite files, runtime_pg_tests (ZEPH_TEST_PG) on the
// throwaway PostgreSQL cluster that scripts/pg-cluster.sh starts for the run,
// each test in a schema of its own (support/test_storage.h). Without that
// cluster the server tests fail: they never pass by skipping.
#pragma once
#include <gtest/gtest.h>

#include "support/test_storage.h"

namespace testdefs {

#ifdef ZEPH_TEST_PG
constexpr bool kOnServer = true;
#else
constexpr bool kOnServer = false;
#endif

// Puts the test's files on the server in a fresh schema (nothing on SQLite).
// False, with a test failure, when there is no test cluster.
inline bool useTestBackend() { return !kOnServer || enterTestSchema(); }

// Back to local files; the test's schema is dropped.
inline void leaveTestBackend() {
  if (kOnServer) leaveTestSchema();
}

}  // namespace testdefs
