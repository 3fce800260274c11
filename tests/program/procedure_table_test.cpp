// The names the payment form calls its lists by lead to those lists.
#include <gtest/gtest.h>

#include "payables/payment_lists.h"
#include "reports/code_listings.h"
#include "program/procedure_table.h"
#include "services/procedures.h"

namespace {

// The table is installed before any lookup, in each test, so either can run alone; comparing
// addresses proves which procedure a name yields without running it.
TEST(ProcedureTable, ThePaymentFormsListsAreFoundByName) {
  zeph::installProcedureTable();
  EXPECT_EQ(zeph::findProcedure("MAN"), &payables::MAN);
  EXPECT_EQ(zeph::findProcedure("CHECKS"), &payables::CHECKS);
  EXPECT_EQ(zeph::findProcedure("HISTORY"), &payables::HISTORY);
}

// Names are plain strings, so a misspelt "PRINTTA" would still compile; the mismatch shows up only
// when the lookup runs.
TEST(ProcedureTable, TheCodeTablesF5FindsTheirListings) {
  zeph::installProcedureTable();
  EXPECT_EQ(zeph::findProcedure("PRINTTA"), &reports::PRINTTA);
  EXPECT_EQ(zeph::findProcedure("PRINTPT"), &reports::PRINTPT);
  EXPECT_EQ(zeph::findProcedure("PRINTSV"), &reports::PRINTSV);
}

}  // namespace
