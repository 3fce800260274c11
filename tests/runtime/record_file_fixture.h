// Test fixture for the record-file manager: a fresh drive root in a temporary
// directory per test, the PARTS test file created empty in it, and helpers to
// fill it and to read it back in key order.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "parts_def.h"
#include "runtime/errors.h"
#include "runtime/record_file.h"
#include "storage_backend.h"

namespace testdefs {

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zeph-recfile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    rt::setDriveRoot(root_);
    rt::setHoldWaitSeconds(0);
    ASSERT_TRUE(useTestBackend());
    file.create();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  }
  void TearDown() override {
    file.close();
    leaveTestBackend();
    rt::setDriveRoot("");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::string dbPath() const { return rt::resolvePath(partsDef()); }

  // Adds one part; returns its record number.
  int64_t addPart(const std::string& code, const std::string& name, int qty = 0, double price = 0) {
    PAR.clear();
    PAR.CODE = code;
    PAR.NAME = name;
    PAR.QTY = qty;
    PAR.PRICE = price;
    file.add();
    EXPECT_EQ(rt::errorCode(), 0) << code << ": " << rt::errorText();
    return file.pointer();
  }

  // Codes read by NEXT (or PREVIOUS) until the end, after the caller's SET.
  std::vector<std::string> readCodes(bool forward = true) {
    std::vector<std::string> codes;
    for (;;) {
      forward ? file.next() : file.previous();
      if (rt::errorCode() != 0) break;
      codes.push_back(PAR.CODE.clip());
    }
    EXPECT_EQ(rt::errorCode(), rt::RecordNotAvailable);
    return codes;
  }

  // Runs SQL on the file's database through a connection of its own, as another
  // program of the package would: on the server, in the test's schema, with the
  // upper-case names of the tests quoted (the server folds unquoted names).
  void foreignSql(const std::string& sql) {
    if (kOnServer) {
      std::string error;
      serverQuery(sql, error);
      EXPECT_EQ(error, "") << " in " << sql;
      return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 2000);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << sql;
    sqlite3_free(err);
    sqlite3_close(db);
  }
  std::string foreignQuery(const std::string& sql) {
    if (kOnServer) {
      std::string error;
      const std::string out = serverQuery(sql, error);
      EXPECT_EQ(error, "") << " in " << sql;
      return out;
    }
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
    std::string out;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const unsigned char* t = sqlite3_column_text(st, c);
        out += (c ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
      }
      out += "\n";
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }

  // The tests' SQL with every upper-case name that is not a keyword quoted.
  static std::string quoteNames(const std::string& sql) {
    static const char* keywords[] = {"SELECT", "FROM", "WHERE", "ORDER", "BY", "DELETE", "INSERT", "INTO",
                                     "VALUES", "UPDATE", "SET", "AND", "OR", "NOT", "NULL", "DROP", "INDEX",
                                     "ASC", "DESC", "LIMIT", "IN", "IS", "AS", "CREATE", "ON", "TRIGGER",
                                     "TABLE", "UNIQUE", "EXPLAIN", "UNION", "ALL", nullptr};
    std::string out;
    size_t i = 0;
    while (i < sql.size()) {
      const char c = sql[i];
      if (c == '\'' || c == '"') {   // literals and quoted names as they are
        const size_t end = sql.find(c, i + 1);
        const size_t stop = end == std::string::npos ? sql.size() : end + 1;
        out += sql.substr(i, stop - i);
        i = stop;
        continue;
      }
      if (std::isupper(static_cast<unsigned char>(c))) {
        size_t j = i;
        while (j < sql.size() && (std::isupper(static_cast<unsigned char>(sql[j])) ||
                                  std::isdigit(static_cast<unsigned char>(sql[j])) || sql[j] == '_'))
          ++j;
        const std::string word = sql.substr(i, j - i);
        bool keyword = false;
        for (const char** k = keywords; *k; ++k) keyword = keyword || word == *k;
        out += keyword ? word : "\"" + word + "\"";
        i = j;
        continue;
      }
      out += c;
      ++i;
    }
    return out;
  }
  static std::string serverQuery(const std::string& sql, std::string& error) {
    return testdefs::serverSql(quoteNames(sql), error);
  }

  std::string root_;
  PartsRecord PAR;
  rt::RecordFile file{partsDef(), PAR};
};

}  // namespace testdefs
