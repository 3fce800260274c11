// Which storage the record-file tests run on. The same test sources build twice:
// runtime_tests on local SQLite files, runtime_pg_tests (ZEPH_TEST_PG) on the
// throwaway PostgreSQL cluster that scripts/pg-cluster.sh starts for the run,
// each test in a schema of its own. Without that cluster the server tests
// fail: they never pass by skipping.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "runtime/storage_place.h"

namespace testdefs {

#ifdef ZEPH_TEST_PG
constexpr bool kOnServer = true;
#else
constexpr bool kOnServer = false;
#endif

// The test cluster's URL: $ZEPH_TEST_PG_URL, else what the harness wrote in the build tree.
inline std::string testServerUrl() {
  if (const char* u = std::getenv("ZEPH_TEST_PG_URL"); u && *u) return u;
#ifdef ZEPH_BUILD_DIR
  std::ifstream in(std::string(ZEPH_BUILD_DIR) + "/pg-cluster/pg-url");
  std::string url;
  if (in && std::getline(in, url)) return url;
#endif
  return {};
}

// Puts the test's files on the server in a fresh schema (nothing on SQLite).
// False, with a test failure, when there is no test cluster.
inline bool useTestBackend() {
  if (!kOnServer) return true;
  const std::string url = testServerUrl();
  if (url.empty()) {
    ADD_FAILURE() << "no test cluster: scripts/pg-cluster.sh start did not run (pg-cluster/pg-url missing)";
    return false;
  }
  static int serial = 0;
  rt::ServerPlace place;
  place.url = url;
  place.schema = "t" + std::to_string(::getpid()) + "_" + std::to_string(++serial);
  rt::setServerPlace(place);
  return true;
}

inline void leaveTestBackend() {
  if (kOnServer) rt::setServerPlace({});
}

// After a station was killed: the server ends the session of a connection
// that vanished a moment later (its locks with it); local locks go at once.
inline void settleAfterKill() {
  if (kOnServer) usleep(300 * 1000);
}

// For tests of what only local files have (the SQLite database itself, its
// lock file, its journal): they do not run on the server.
#define ZEPH_LOCAL_FILES_ONLY()                                           \
  do {                                                                    \
    if (testdefs::kOnServer) GTEST_SKIP() << "about the local files only"; \
  } while (0)

}  // namespace testdefs
