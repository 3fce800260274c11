// OPENINV, STATENET and CUSTNET: one description each over the report run, the
// statement breaks done by the hooks (statements.h).
#include "reports/statements.h"

#include <map>
#include <vector>

#include "data/records.h"
#include "reports/statement_layout.h"
#include "runtime/dates.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "screens/report.h"
#include "services/chkerr.h"
#include "services/globals.h"

namespace reports {
namespace {

using screens::Change;

struct Locations {
  std::string_view read, reread, company, vendor, lines;
};

// The vendors of the statements, found by reading the vendor file forward in
// code order alongside the invoices (which come in vendor code order too): a
// few NEXTs from the last vendor found instead of a look-up per statement. A
// vendor further on, or one the forward reading passed, is looked up by key,
// so a missing vendor is always looked up before its block is left blank.
class VendorReader {
 public:
  void restart() { positioned_ = false; }

  // The vendor `code` in VEN, or VEN blank (its code set) when there is none.
  void find(const std::string& code, std::string_view location) {
    if (positioned_) {
      for (int steps = 0; !atEnd_ && last_ < code && steps < kSteps; ++steps) step(location);
      if (!atEnd_ && last_ == code) {
        VEN.assign(lastBytes_);
        return;
      }
    }
    VEN.clear();
    VEN.CODE = code;
    VENDORS.get(VendorsRecord::VEND_KEY);
    if (rt::errorCode() == rt::RecordNotFound) {
      rt::clearError();
      VEN.clear();
      VEN.CODE = code;
      positioned_ = false;
      return;
    }
    CHKERR(location);
    remember();
  }

 private:
  static constexpr int kSteps = 8;
  void step(std::string_view location) {
    VENDORS.next();
    if (rt::errorCode() == rt::RecordNotAvailable) {
      rt::clearError();
      atEnd_ = true;
      return;
    }
    CHKERR(location);
    remember();
  }
  void remember() {
    positioned_ = true;
    atEnd_ = false;
    last_ = VEN.CODE.clip();
    lastBytes_ = VEN.bytes();
  }

  bool positioned_ = false, atEnd_ = false;
  std::string last_{};
  std::vector<uint8_t> lastBytes_{};
};

// The working state of one run.
struct Statements {
  StatementKind kind;
  StatementValues values{};
  StatementLayout layout{};
  Locations at{};
  bool underWay = false;   // a statement's header printed, its footer not yet
  int64_t days = 0;        // the least age selected (STATENET, CUSTNET)
  std::string vendor{};    // CUSTNET's vendor
  std::map<std::string, std::vector<uint8_t>> companies{};   // INFO records of this pass by code
  VendorReader vendors{};

  explicit Statements(StatementKind k) : kind(k) { layout = statementLayout(k, values); }

  bool selected() const {
    if (OR2.AMTDUE.scaled() <= 0) return false;
    if (kind == StatementKind::OpenInvoices) return true;
    return values.today - OR2.DATE.get() >= days;
  }

  void readLines() {
    ADS.clear();
    ADS_FILE.get(int64_t{1});
    if (rt::errorCode() == rt::RecordNotFound) {
      rt::clearError();
      ADS.clear();
    }
    CHKERR(at.lines);
    values.lines = {ADS.LINE1.clip(), ADS.LINE2.clip(), ADS.LINE3.clip(), ADS.LINE4.clip(), ADS.LINE5.clip()};
  }

  // A record read by key into its buffer, or the buffer blank when missing.
  static void readOrBlank(rt::RecordFile& file, rt::Record& buf, int key, std::string_view location) {
    file.get(key);
    if (rt::errorCode() == rt::RecordNotFound) {
      rt::clearError();
      buf.clear();
    }
    CHKERR(location);
  }

  // The company of that code in INF (blank when missing). A company is read
  // once per pass: a user has a few, and a statement per vendor looks one up.
  void company(const std::string& code) {
    auto it = companies.find(code);
    if (it == companies.end()) {
      INF.clear();
      INF.CODE = code;
      readOrBlank(INFO, INF, InfoRecord::CODEKEY, at.company);
      it = companies.emplace(code, INF.bytes()).first;
    }
    INF.assign(it->second);
  }

  bool start(screens::ReportRun& run) {
    values.vendor = OR2.CUS_CODE.clip();
    values.totalCents = 0;
    company(OR2.COMPCODE.clip());
    vendors.find(values.vendor, at.vendor);
    underWay = true;
    return run.print(layout.header);
  }

  bool end(screens::ReportRun& run) {
    underWay = false;
    return run.print(layout.footer);
  }

  screens::ReportDesc describe() {
    screens::ReportDesc d;
    d.name = kind == StatementKind::OpenInvoices ? "OPENINV" : kind == StatementKind::NetDays ? "STATENET" : "CUSTNET";
    d.files = {{&INFO, &Mem.InfoOpen, "INFO"}, {&ADS_FILE, &Mem.AdsOpen, "ADS"}, {&VENDORS, &Mem.VendorsOpen, "VENDORS"}};
    d.file = {&ORDERAP, &Mem.OrderApOpen, "ORDERAP"};
    d.at = {.read = at.read, .reread = at.reread};
    d.key = OrderapRecord::CUST_KEY;
    if (kind == StatementKind::VendorNetDays) {
      const int code = OR2.CUS_CODE.index();
      d.range = screens::KeyRange{
          .setLow = [this, code](rt::Record& r) { r.setString(code, vendor); },
          .setHigh = [this, code](rt::Record& r) { r.setString(code, vendor); },
          .contains = [this, code](const rt::Record& r) { return rt::clip(r.getString(code)) == vendor; },
      };
    }
    // The selection is the run's check of each record read (the tag check's
    // place: statements honour no tags), not a filter of the key reader, so
    // every invoice read counts as processed and the keyboard is looked at
    // while unselected invoices pass.
    d.tags.tagged = [this](int64_t) { return selected(); };
    d.detail = layout.invoice;
    d.pageLength = kStatementPageLength;
    d.pageFooter = statementPageFooter();
    d.afterOpen = [this](screens::ReportRun&) {
      readLines();
      return Change::None;
    };
    d.startPass = [this](screens::ReportRun&) {
      underWay = false;
      companies.clear();
      vendors.restart();
      values = StatementValues{.today = rt::today(), .lines = values.lines};
      layout = statementLayout(kind, values);   // the destination's codes, today, the lines
      return Change::None;
    };
    d.onRecord = [this](screens::ReportRun& run) {
      if (underWay && OR2.CUS_CODE.clip() != values.vendor && !end(run)) return Change::Leave;
      if (!underWay && !start(run)) return Change::Leave;
      values.totalCents += OR2.AMTDUE.scaled();
      return Change::None;
    };
    d.endPass = [this](screens::ReportRun& run) {
      if (underWay) {
        end(run);
      } else if (run.printed() == 0) {
        values.totalCents = 0;   // the statement lines alone, no total
        run.print(layout.footer);
      }
      return Change::None;
    };
    return d;
  }
};

void runStatements(StatementKind kind, Locations at) {
  Statements s(kind);
  s.at = at;
  s.days = Mem.NetDays;
  s.vendor = rt::clip(Mem.StatementVendor);
  const screens::ReportDesc d = s.describe();
  screens::runReport(d);
  Mem.Action = 0;
}

}  // namespace

void OPENINV() {
  runStatements(StatementKind::OpenInvoices,
                {.read = "ZEPH10/207", .reread = "ZEPH10/337", .company = "ZEPH10/250", .vendor = "ZEPH10/260",
                 .lines = "ZEPH10/180"});
}

void STATENET() {
  runStatements(StatementKind::NetDays,
                {.read = "ZEPH11/207", .reread = "ZEPH11/337", .company = "ZEPH11/250", .vendor = "ZEPH11/260",
                 .lines = "ZEPH11/180"});
}

void CUSTNET() {
  runStatements(StatementKind::VendorNetDays,
                {.read = "ZEPH12/207", .reread = "ZEPH12/337", .company = "ZEPH12/250", .vendor = "ZEPH12/260",
                 .lines = "ZEPH12/180"});
}

}  // namespace reports
