// The sections of a vendor statement (statements.h): the header with the two
// address blocks, the invoice line and the footer with the statement lines and
// the total, for each of the three statement reports. Fields read the record
// buffers (INF, VEN, OR2) and the vendor and total of the values below as they
// are when a section is printed; what stays the same for a pass (the bold codes
// of PC_ as the destination prepared them, the date, the statement lines) is
// taken when the layout is made: make it at the start of each pass.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "screens/report.h"

namespace reports {

enum class StatementKind { OpenInvoices, NetDays, VendorNetDays };   // OPENINV, STATENET, CUSTNET

struct StatementValues {
  std::string vendor{};                 // the vendor of the statement under way
  int64_t today = 0;                    // day number of the statement date
  int64_t totalCents = 0;               // the vendor total; 0 (blank) in the footer of an empty pass
  std::array<std::string, 5> lines{};   // ADS.LINE1..LINE5 as read
};

struct StatementLayout {
  screens::ReportSectionDef header{};
  screens::ReportSectionDef invoice{};
  screens::ReportSectionDef footer{};
};

// The pages: 61 lines, an empty page header, a page footer of one line end and
// a form feed.
inline constexpr int kStatementPageLength = 61;
screens::ReportSectionDef statementPageFooter();

StatementLayout statementLayout(StatementKind kind, const StatementValues& values);

}  // namespace reports
