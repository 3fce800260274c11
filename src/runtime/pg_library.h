// The PostgreSQL client library (libpq), loaded when the first company on a
// server is opened instead of at every start of the program: it brings some
// twenty libraries of its own (TLS, Kerberos, LDAP) whose loading costs
// milliseconds that a station on local files never needs. Its header is still
// the development package's, so the compiler checks every call.
#pragma once
#include <libpq-fe.h>

#include <string>

namespace rt {

// The functions the server storage uses, by their own names.
#define ZEPH_PG_CALLS(X)                                                                                      \
  X(PQconnectdbParams) X(PQstatus) X(PQerrorMessage) X(PQfinish) X(PQsetNoticeProcessor) X(PQbackendPID)     \
  X(PQtransactionStatus) X(PQexec) X(PQexecParams) X(PQprepare) X(PQexecPrepared) X(PQgetResult) X(PQclear)  \
  X(PQresultStatus) X(PQresultErrorMessage) X(PQresultErrorField) X(PQcmdStatus) X(PQntuples) X(PQgetvalue) \
  X(PQgetlength) X(PQgetisnull) X(PQputCopyData) X(PQputCopyEnd) X(PQftype) X(PQnfields)

struct PgCalls {
#define ZEPH_PG_CALL_FIELD(name) decltype(&::name) name = nullptr;
  ZEPH_PG_CALLS(ZEPH_PG_CALL_FIELD)
#undef ZEPH_PG_CALL_FIELD
};

// The system's libpq (libpq.so.5), loaded on the first call and kept for the
// rest of the run. nullptr when it cannot be loaded or lacks a function; `why`
// then says so, starting "PostgreSQL storage needs libpq".
const PgCalls* pgCalls(std::string& why);

// The loaded library, for code that holds a connection (so pgCalls has
// succeeded before).
const PgCalls& pq();

// Loads the library file `soname` into `calls` (what pgCalls does, open to
// tests of its failures); false with `why` as above, nothing left loaded.
bool loadPg(const char* soname, PgCalls& calls, std::string& why);

}  // namespace rt
