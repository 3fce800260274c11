// zeph-data demo [--vendors N] [--invoices N] [--products N] [--seed S] [--today YYYY-MM-DD]
#include <charconv>
#include <chrono>
#include <cstdio>

#include "commands.h"
#include "demo_company.h"
#include "runtime/dates.h"
#include "tool_files.h"

namespace {

// "1 vendor", "300 vendors".
std::string count(long long n, const char* one, const char* many = nullptr) {
  // Only 1 takes the singular, so 0 gives "0 vendors"; a null `many` means adding "s", while
  // count(2, "company", "companies") gives "2 companies".
  return std::to_string(n) + " " + (n == 1 ? std::string(one) : many ? std::string(many) : std::string(one) + "s");
}

// An absent option counts as success and leaves `out` untouched, so the caller's default stands.
// On failure `out` may already hold the out-of-range value, so the caller must stop there.
bool number(const CommandLine& cl, const char* name, int64_t lo, int64_t hi, int64_t& out) {
  auto v = cl.option(name);
  if (!v) return true;
  auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
  // Checking `end` rejects trailing text: "12x" parses as 12 but stops before the x. Empty text
  // and values too large for int64_t are caught through `ec`.
  if (ec != std::errc() || end != v->data() + v->size() || out < lo || out > hi) {
    complain("--" + std::string(name) + " must be a whole number from " + std::to_string(lo) +
             " to " + std::to_string(hi));
    return false;
  }
  return true;
}

}  // namespace

int cmdDemo(const CommandLine& cl) {
  DemoOptions o;
  int64_t seed = 1;
  // The || chain stops at the first bad option, so just one complaint is printed.
  if (!number(cl, "vendors", 1, 9'999'999, o.vendors) ||
      !number(cl, "invoices", 0, 99'999'999, o.invoices) ||
      !number(cl, "products", 0, 9'999'999, o.products) ||
      !number(cl, "seed", 0, INT64_MAX, seed))
    return kExitUsage;
  // The range check has ruled out negatives, so the cast keeps the value.
  o.seed = static_cast<uint64_t>(seed);
  o.today = rt::today();
  if (auto t = cl.option("today")) {
    // The demo's dates reach ten years back (vendors' start dates), and every one
    // of them must be a date: day numbers start at 1801-01-01.
    auto day = rt::parseIsoDate(*t);
    // `day` is tested before it is dereferenced, as unparsable text yields no value.
    if (!day || *day < rt::dayNumber(1811, 1, 1)) {
      complain("--today must be a date as YYYY-MM-DD, from 1811-01-01 on");
      return kExitUsage;
    }
    o.today = *day;
  }
  // A steady clock keeps the elapsed time right even if the system time is changed during the
  // build.
  auto start = std::chrono::steady_clock::now();
  DemoCounts n;
  std::string error;
  if (!buildDemoCompany(o, n, error)) {
    complain(error);
    return kExitFailed;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("Demo company \"%s\" created under %s in %.1f s (seed %lld, today %s):\n",
              std::string(kDemoHeading).c_str(), rt::driveRoot().c_str(), seconds, static_cast<long long>(seed),
              rt::isoDate(o.today).c_str());
  // The temporary strings live until printf returns, so their c_str() pointers stay valid for the
  // call.
  std::printf("  %s, %s\n", count(n.vendors, "vendor").c_str(), count(n.products, "product").c_str());
  std::printf("  %s (%lld open), %s\n", count(n.invoices, "invoice").c_str(),
              static_cast<long long>(n.openInvoices), count(n.payments, "payment").c_str());
  std::printf("  %s, %s, %s, %s\n", count(n.companies, "company", "companies").c_str(),
              count(n.taxCodes, "tax code").c_str(), count(n.terms, "payment term").c_str(),
              count(n.shipping, "shipping code").c_str());
  return kExitOk;
}
