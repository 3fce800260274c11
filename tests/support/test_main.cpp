// The main of the suites above the run-time layer. With ZEPH_TEST_STORAGE=pg
// every test runs with the record files on the test cluster, each test in a
// schema of its own that is dropped after it (test_storage.h); without the
// cluster the run fails before any test.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdio>
#include <string>

#include "support/test_storage.h"

namespace {

// Enters the fresh schema before the fixture is made and leaves it after the
// fixture is gone (the files the fixture closes in TearDown are closed by then).
class SchemaPerTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { testdefs::enterTestSchema(); }
  void OnTestEnd(const ::testing::TestInfo&) override { testdefs::leaveTestSchema(); }
};

// Why the test cluster cannot be used, "" when it can.
std::string clusterProblem() {
  const std::string url = testdefs::testServerUrl();
  if (url.empty()) return "no test cluster: scripts/pg-cluster.sh start did not run (pg-cluster/pg-url missing)";
  PGconn* c = PQconnectdb(url.c_str());
  std::string problem;
  if (PQstatus(c) != CONNECTION_OK) problem = "the test cluster at " + url + " cannot be reached: " + PQerrorMessage(c);
  PQfinish(c);
  return problem;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (testdefs::suiteOnServer() && !GTEST_FLAG_GET(list_tests)) {
    if (const std::string problem = clusterProblem(); !problem.empty()) {
      std::fprintf(stderr, "ZEPH_TEST_STORAGE=pg: %s\n", problem.c_str());
      return 1;
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new SchemaPerTest);
  }
  return RUN_ALL_TESTS();
}
