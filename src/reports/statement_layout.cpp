// The statement sections as data. Lines are numbered from 1 within a section,
// columns from 1; bold codes take no column (section_builder.h).
#include "reports/statement_layout.h"

#include "data/records.h"
#include "data/zip_text.h"
#include "reports/section_builder.h"
#include "runtime/expr.h"

namespace reports {
namespace {

// Wide enough for the whole range of each field (statements.h).
constexpr const char* kOrder = "@n9";           // OR2.ORDER, DECIMAL(9,0)
constexpr const char* kInvoiceNo = "@n9";       // OR2.INVOICENUM, DECIMAL(9,0)
constexpr const char* kInvoiceAmount = "@n$,-14.2";   // DECIMAL(7,2): -$9,999,999.99
constexpr const char* kAmountPaid = "@n$,-16.2";      // DECIMAL(9,2): -$999,999,999.99
constexpr const char* kAmountDue = "@n$,-14.2";       // DECIMAL(7,2)
constexpr const char* kTotal = "@n$,-b19.2";          // VEN.DUE's DECIMAL(11,2); blank for none
constexpr int kTotalWidth = 19;

const std::string kTitleWide = "V  E  N  D  O  R      S  T  A  T  E  M  E  N  T";
const std::string kTitleBoxed = "V  E  N  D  O  R     S  T  A  T  E  M  E  N  T";

rt::Binding zipOf(const rt::IntField& zip) {
  return rt::Binding::text([zip] { return data::zipText(zip.get()); }, nullptr);
}

// Where the columns of one variant go.
struct Columns {
  int order, invoiceNo, date, amount, paid, due;
};
constexpr Columns kColumns = {2, 12, 22, 33, 48, 64};
constexpr Columns kVendorColumns = {3, 13, 23, 34, 49, 65};

// Right-aligned headings over the numbers, a rule under each.
void headings(SectionBuilder& b, int line, const Columns& c) {
  const auto over = [&](int col, int width, const std::string& text, bool right) {
    const int at = right ? col + width - static_cast<int>(text.size()) : col;
    b.text(line, at, text);
    b.text(line + 1, at, std::string(text.size(), '-'));
  };
  over(c.order, 9, "Record #", true);
  over(c.invoiceNo, 9, "Invoice #", true);
  over(c.date, 10, "Inv Date", false);
  over(c.amount, 14, "Inv Amount", true);
  over(c.paid, 16, "Amount Paid", true);
  over(c.due, 14, "Amount Due", true);
}

screens::ReportSectionDef invoiceLine(const Columns& c) {
  SectionBuilder b(1);
  b.field(1, c.order, kOrder, OR2.ORDER)
      .field(1, c.invoiceNo, kInvoiceNo, OR2.INVOICENUM)
      .field(1, c.date, "@d10", OR2.DATE)
      .field(1, c.amount, kInvoiceAmount, OR2.TOTAL)
      .field(1, c.paid, kAmountPaid, OR2.AMTPAID)
      .field(1, c.due, kAmountDue, OR2.AMTDUE);
  return b.build();
}

rt::Binding adsLine(const StatementValues& v, size_t i) {
  return rt::Binding::text([&v, i] { return rt::center(v.lines[i], 30); }, nullptr);
}

rt::Binding total(const StatementValues& v) {
  // Shown from the cents: exact for every total below 2^53 cents.
  return rt::Binding::number([&v] { return static_cast<double>(v.totalCents) / 100.0; }, nullptr);
}

// The company (top) and vendor blocks' contents, from `top` (the box's first line).
void companyBlock(SectionBuilder& b, int top, const StatementValues& v) {
  b.field(top + 1, 3, "@s30", INF.NAME)
      .fixed(top + 1, 57, "@dL21", rt::Binding::number([&v] { return static_cast<double>(v.today); }, nullptr))
      .field(top + 2, 3, "@s30", INF.ADDRESS)
      .field(top + 3, 3, "@s25", INF.CITY)
      .field(top + 3, 29, "@s2", INF.STATE)
      .field(top + 3, 32, "@s10", zipOf(INF.ZIP));
}

void vendorBlock(SectionBuilder& b, int first, bool withCode, const StatementValues& v) {
  int l = first;
  if (withCode) b.field(l++, 3, "@s8", rt::Binding::text([&v] { return v.vendor; }, nullptr));
  b.field(l, 3, "@s35", VEN.NAME);
  b.field(l + 1, 3, "@s30", VEN.ADDRESS);
  l += 2;
  b.field(l, 3, "@s20", VEN.CITY).field(l, 24, "@s2", VEN.STATE).field(l, 27, "@s10", zipOf(VEN.ZIP));
}

// STATENET and CUSTNET: the title in bold on line 2, the two blocks, the headings.
screens::ReportSectionDef netHeader(const StatementValues& v, int fromCol, int toCol, const std::string& toText,
                                    const Columns& c) {
  SectionBuilder b(26);
  b.code(2, 18, PC_.BOLDON).text(2, 18, kTitleWide).code(2, 18 + static_cast<int>(kTitleWide.size()), PC_.BOLDOFF);
  b.text(5, fromCol, "**  Payment From  **").box(6, 1, 10, 44, BoxLine::Single);
  companyBlock(b, 6, v);
  b.text(14, toCol, toText).box(15, 1, 20, 45, BoxLine::Single);
  vendorBlock(b, 16, true, v);
  headings(b, 25, c);
  return b.build();
}

// The footer of 28 lines: 19 empty, bold on, the two boxes, bold off.
screens::ReportSectionDef netFooter(const StatementValues& v, bool vendorKind) {
  SectionBuilder b(28);
  const int adsLeft = vendorKind ? 5 : 2, adsCol = vendorKind ? 7 : 4;
  b.code(20, 1, PC_.BOLDON).box(21, adsLeft, 27, adsLeft + 33, BoxLine::Double);
  for (size_t i = 0; i < 5; ++i) b.fixed(22 + static_cast<int>(i), adsCol, "@s30", adsLine(v, i));
  b.box(21, 49, 27, 75, BoxLine::Double);
  if (vendorKind) b.box(22, 51, 26, 73, BoxLine::Double);
  b.text(24, 54, "Total Amount Due").field(25, 53, kTotal, total(v));
  b.code(28, 1, PC_.BOLDOFF);
  return b.build();
}

// OPENINV: the title boxed, all in bold; no vendor code line; a shorter footer
// whose total stands beside its label.
screens::ReportSectionDef openHeader(const StatementValues& v) {
  SectionBuilder b(27);
  const int left = 16, right = left + static_cast<int>(kTitleBoxed.size()) + 3;
  b.code(1, left, PC_.BOLDON).box(1, left, 3, right, BoxLine::Single).text(2, left + 2, kTitleBoxed);
  b.code(3, right + 1, PC_.BOLDOFF);
  b.text(6, 12, "**  Payments From  **").box(7, 1, 11, 44, BoxLine::Single);
  companyBlock(b, 7, v);
  b.text(15, 10, "**   Payment To    **").box(16, 1, 20, 45, BoxLine::Single);
  vendorBlock(b, 17, false, v);
  headings(b, 26, kColumns);
  return b.build();
}

screens::ReportSectionDef openFooter(const StatementValues& v) {
  SectionBuilder b(25);
  b.code(18, 1, PC_.BOLDON).box(19, 2, 25, 35, BoxLine::Double);
  for (size_t i = 0; i < 5; ++i) b.fixed(20 + static_cast<int>(i), 4, "@s30", adsLine(v, i));
  const int left = 40;
  b.box(19, left, 25, left + 18 + kTotalWidth + 2, BoxLine::Double);
  b.text(22, left + 1, "Total Amount Due:").field(22, left + 19, kTotal, total(v));
  b.code(25, left + 18 + kTotalWidth + 3, PC_.BOLDOFF);
  return b.build();
}

}  // namespace

screens::ReportSectionDef statementPageFooter() { return {.lines = 1, .formFeed = true}; }

StatementLayout statementLayout(StatementKind kind, const StatementValues& v) {
  switch (kind) {
    case StatementKind::OpenInvoices:
      return {openHeader(v), invoiceLine(kColumns), openFooter(v)};
    case StatementKind::NetDays:
      return {netHeader(v, 12, 10, "**   Payment To    **", kColumns), invoiceLine(kColumns), netFooter(v, false)};
    case StatementKind::VendorNetDays:
      break;
  }
  return {netHeader(v, 8, 8, "**  Payment To    **", kVendorColumns), invoiceLine(kVendorColumns), netFooter(v, true)};
}

}  // namespace reports
