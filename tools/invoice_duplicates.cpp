#include "invoice_duplicates.h"

#include <sqlite3.h>

std::vector<DuplicateInvoice> storedDuplicateInvoices(const std::string& path, std::string& error) {
  std::vector<DuplicateInvoice> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return out;
  }
  sqlite3_busy_timeout(db, 5000);
  const char* sql =
      "SELECT a.\"CUS_CODE\", a.\"INVOICENUM\", a.\"ORDER\" FROM \"ORDERAP\" AS a JOIN "
      "(SELECT \"CUS_CODE\", \"INVOICENUM\" FROM \"ORDERAP\" WHERE \"CUS_CODE\" <> '' AND \"INVOICENUM\" <> 0 "
      "GROUP BY 1, 2 HAVING count(*) > 1) AS d USING (\"CUS_CODE\", \"INVOICENUM\") "
      "ORDER BY a.\"CUS_CODE\", a.\"INVOICENUM\", a.\"RECNO\"";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    sqlite3_close(db);
    return out;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* v = sqlite3_column_text(st, 0);
    std::string vendor = v ? reinterpret_cast<const char*>(v) : "";
    const int64_t invoice = sqlite3_column_int64(st, 1);
    if (out.empty() || out.back().vendor != vendor || out.back().invoice != invoice)
      out.push_back({vendor, invoice, {}});
    out.back().orders.push_back(sqlite3_column_int64(st, 2));
  }
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    out.clear();
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}
