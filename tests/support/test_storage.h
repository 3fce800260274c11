// Which storage a test's record files are on. Every test suite runs on local
// SQLite files, and a second time on the throwaway PostgreSQL cluster that
// scripts/pg-cluster.sh starts for the run (the CTest fixture `pgcluster`):
//  - the suites linked with zeph_testmain (services and above) go on the server
//    when the environment says ZEPH_TEST_STORAGE=pg: each test in a fresh
//    schema of its own, dropped after it (test_main.cpp);
//  - the record-file tests build a second time with ZEPH_TEST_PG
//    (tests/runtime/storage_backend.h) and enter the schema in their fixture.
// Without the cluster the server runs fail: they never pass by skipping.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "runtime/file_def.h"

namespace testdefs {

// The test cluster's URL: $ZEPH_TEST_PG_URL, else what the harness wrote in the
// build tree (pg-cluster/pg-url); empty when there is none.
std::string testServerUrl();

// Whether this run of the suite was asked to put the files on the server
// (ZEPH_TEST_STORAGE=pg).
bool suiteOnServer();

// Whether the files a test opens now go to a server (the process-wide place,
// else the drive root's setting file).
bool filesOnServer();

// Puts every record file of the drive roots on the test cluster, in a fresh
// schema (the server makes it at the first file). False, with a test failure,
// when there is no test cluster.
bool enterTestSchema();
// Back to local files; the schema and everything in it are dropped.
void leaveTestSchema();

// The rows of `sql` run in the test's schema through a connection of its own,
// as another program would: one line per row, columns joined by '|', NULL as
// "NULL". `error` gets the server's words when it fails.
std::string serverSql(const std::string& sql, std::string& error);

// The company's files gone, wherever they are: the MENU tree under `root` and,
// on the server, every table of the test's schema (the next create makes them
// afresh).
void removeCompanyFiles(const std::string& root);
// Whether any of the company's files was made: the MENU tree under `root` or,
// on the server, a table of the test's schema.
bool anyCompanyFile(const std::string& root);
// One record file gone: its database file, or its tables on the server.
void removeStoredFile(const rt::FileDef& def);

// Another program's trigger on the file that refuses every rewrite of a record
// with the words "refused" (on), and its removal (off).
void refuseRewrites(const rt::FileDef& def, bool on);

// After a station was killed: the server ends the session of a connection that
// vanished a moment later (its locks with it); local locks go at once.
void settleAfterKill();

}  // namespace testdefs

// For a test of what only local files have (the SQLite database itself, its
// lock file or journal, the files in the directory): skipped while the files
// are on the server, with the reason.
#define ZEPH_LOCAL_FILES_ONLY(reason)                                            \
  do {                                                                           \
    if (testdefs::filesOnServer()) GTEST_SKIP() << "local files only: " reason; \
  } while (0)
