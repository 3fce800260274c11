// A fixture for the payment form's lists (MAN, CHECKS, HISTORY): the screen-data
// fixture with empty ORDERAP and PAYMENTP files, helpers that store invoices and
// payments through a station of the test's own, and reading a list's lines off
// a snapshot.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "support/screen_data.h"

struct Invoice {
  int64_t order = 0;
  int64_t invoiceNum = 0;
  std::string vendor{};
  int64_t dueCents = 0;
  int64_t totalCents = 0;
  int64_t date = 0;
  std::string company{};
};

struct Payment {
  int64_t receipt = 0;
  std::string vendor{};
  int64_t invoiceNum = 0;
  int64_t order = 0;
  int64_t cents = 0;
  std::string check{};
  int64_t date = 0;
  std::string checkDate{};
  std::string company{};
};

class PaymentListsTest : public ScreenDataTest {
 protected:
  void SetUp() override {
    ScreenDataTest::SetUp();
    for (rt::RecordFile* f : {&ORDERAP, &PAYMENTP}) {
      f->create();
      ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
      f->close();
    }
  }

  void addInvoices(const std::vector<Invoice>& invoices) {
    OrderapRecord rec;
    rt::RecordFile f(data::orderapDef(), rec);
    f.open(rt::OpenMode::Shared);
    f.begin();
    for (const Invoice& i : invoices) {
      rec.clear();
      rec.ORDER = i.order;
      rec.INVOICENUM = i.invoiceNum;
      rec.CUS_CODE = i.vendor;
      rec.AMTDUE.setScaled(i.dueCents);
      rec.TOTAL.setScaled(i.totalCents);
      rec.DATE = i.date;
      rec.COMPCODE = i.company;
      f.add();
      EXPECT_EQ(rt::errorCode(), 0) << i.order << ": " << rt::errorText();
    }
    f.commit();
    f.close();
  }

  // Returns the record number of the last payment added.
  int64_t addPayments(const std::vector<Payment>& payments) {
    PaymentpRecord rec;
    rt::RecordFile f(data::paymentpDef(), rec);
    f.open(rt::OpenMode::Shared);
    f.begin();
    for (const Payment& p : payments) {
      rec.clear();
      rec.RECIEPTNUM = p.receipt;
      rec.CUS_CODE = p.vendor;
      rec.INVOICENUM = p.invoiceNum;
      rec.ORDER = p.order;
      rec.AMTDUE.setScaled(p.cents);
      rec.CHKNUM = p.check;
      rec.DATE = p.date;
      rec.CHKDATE = p.checkDate;
      rec.COMPCODE = p.company;
      rec.METHOD = p.check.empty() ? "Cash" : "Check";
      f.add();
      EXPECT_EQ(rt::errorCode(), 0) << p.receipt << ": " << rt::errorText();
    }
    const int64_t last = f.pointer();
    f.commit();
    f.close();
    return last;
  }
};

// The text of a list's lines: `count` lines from screen row `top`, columns
// `col` .. col + width - 1, blank lines at the end dropped.
inline std::vector<std::string> listLines(const Snapshot& s, int top, int count, int col, int width) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(rt::clip(s.at(top + i, col, width)));
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}
// The line (1..count) under the bar: the one drawn black on white at `col`.
inline int barAt(const Snapshot& s, int top, int count, int col) {
  for (int i = 0; i < count; ++i)
    if (s.cell(top + i, col).attr == 0x70) return i + 1;
  return 0;
}
