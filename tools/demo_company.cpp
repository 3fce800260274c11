/*
 * Makes up a hardware business from a seed and writes it into the data files. buildDemoCompany
 * first refuses a root that holds business records, then has initTree create the files and loads
 * the small code tables. Invoices and payments follow, while the unpaid amounts are summed per
 * vendor; vendors and their products are written last because each vendor record carries that sum.
 * Vendors are not kept between the passes: makeVendor rebuilds each one from its number through
 * itemRng. Bulk files go through Loader, which gives each file a batch of its own.
 */
#include "demo_company.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "company_tree.h"
#include "data/records.h"
#include "progress.h"
#include "transaction.h"
#include "runtime/dates.h"
#include "runtime/errors.h"
#include "tool_files.h"

namespace {

// splitmix64: small, fast and the same on every platform, unlike the standard
// distributions, whose results may differ between library versions.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t next() {
    // The state is a plain counter stepped by an odd constant, so it passes through every 64-bit
    // value before repeating. The lines below only scramble a copy of it, and zero is as usable a
    // seed as another.
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Scales a 64-bit draw to the span by taking the high half of a 128-bit product. For range(0, 9)
  // the span is 10, and a draw of 2^63 gives 10 * 2^63 >> 64 = 5. The product's high half stays
  // below the span, so hi can be reached but not passed; lo must not exceed hi.
  int64_t range(int64_t lo, int64_t hi) {   // lo..hi inclusive
    auto span = static_cast<unsigned __int128>(static_cast<uint64_t>(hi - lo) + 1);
    return lo + static_cast<int64_t>((static_cast<unsigned __int128>(next()) * span) >> 64);
  }
  // Keeps the top 53 bits, as many as a double holds exactly, and scales them to a value from 0 up
  // to but not including 1. Hence chance(0) is never true and chance(1) always is.
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  bool chance(double p) { return unit() < p; }
  template <class T, size_t N>
  const T& pick(const T (&items)[N]) {
    return items[range(0, static_cast<int64_t>(N) - 1)];
  }

 private:
  uint64_t s_;
};

// A generator of its own for each numbered item, so that vendor i comes out the
// same whichever pass asks for it.
Rng itemRng(uint64_t seed, uint64_t stream, int64_t index) {
  // The stream number sits in the top byte, where an index below 2^56 cannot reach it. Streams in
  // use are 1 for vendors, 2 for invoices, 3 for a vendor's products, 4 for who carries products
  // and 5 for who gets each one; a new use needs a number of its own. The first output of mix
  // becomes the real seed, so that neighbouring indexes do not start from neighbouring states.
  Rng mix(seed * 0x100000001B3ull ^ (stream << 56) ^ static_cast<uint64_t>(index));
  return Rng(mix.next());
}

const char* const kSurnames[] = {
    "Abbott",   "Barlow",   "Calloway", "Dunmore",  "Ellison",  "Fairbanks", "Garrick",
    "Holloway", "Ingram",   "Jessup",   "Kendrick", "Lockhart", "Marlowe",   "Norcross",
    "Oakley",   "Pemberton", "Quimby",  "Radcliffe", "Sutton",  "Thornbury", "Underhill",
    "Vance",    "Whitfield", "Yarborough", "Ashford", "Blackwood", "Crandall", "Delaney",
    "Easton",   "Fletcher", "Granger",  "Hartley",  "Keating",  "Langford",  "Merritt",
    "Nash",     "Osgood",   "Prescott", "Redfern",  "Stanton",  "Talbot",    "Wexler"};
const char* const kFirstNames[] = {
    "Alice", "Brian",  "Carmen", "Daniel", "Elena",  "Frank", "Grace",  "Henry",
    "Irene", "James",  "Karen",  "Luis",   "Maria",  "Nathan", "Olivia", "Peter",
    "Rosa",  "Samuel", "Teresa", "Victor", "Wendy",  "Yusuf", "Anita",  "Marcus"};
const char* const kTrades[] = {
    "Paper",    "Office Supply", "Hardware",  "Tool",      "Electric",  "Plumbing",
    "Lumber",   "Packaging",     "Chemical",  "Janitorial", "Printing", "Steel",
    "Fastener", "Safety",        "Auto Parts", "Glass",    "Textile",   "Paint",
    "Computer", "Marine",        "Garden",    "Fixture",   "Hose & Belting", "Abrasives"};
const char* const kSuffixes[] = {"Co.",   "Inc.",      "Supply",    "& Sons", "Distributors",
                                 "Corp.", "Wholesale", "Works",     "Group",  "Company"};
const char* const kStreets[] = {
    "Main St",     "Oak Ave",     "Industrial Pkwy", "Commerce Dr",  "Harbor Rd",
    "Mill St",     "Elm St",      "Pine Ave",        "Airport Blvd", "Market St",
    "River Rd",    "Station Rd",  "Factory Ln",      "Depot St",     "Park Ave",
    "2nd St",      "Cedar Ln",    "Warehouse Way",   "Enterprise Dr", "Canal St"};

struct City { const char* name; const char* state; int zip; int area; };
// ZIP codes that begin with 0 are written without it, as 5401 for 05401, because a leading zero
// would make the literal octal.
const City kCities[] = {
    {"Portland", "OR", 97201, 503},   {"Spokane", "WA", 99201, 509},
    {"Boise", "ID", 83702, 208},      {"Sacramento", "CA", 95814, 916},
    {"Reno", "NV", 89501, 775},       {"Salt Lake City", "UT", 84101, 801},
    {"Denver", "CO", 80202, 303},     {"Omaha", "NE", 68102, 402},
    {"Des Moines", "IA", 50309, 515}, {"Madison", "WI", 53703, 608},
    {"Columbus", "OH", 43215, 614},   {"Louisville", "KY", 40202, 502},
    {"Nashville", "TN", 37203, 615},  {"Raleigh", "NC", 27601, 919},
    {"Richmond", "VA", 23219, 804},   {"Albany", "NY", 12207, 518},
    {"Tulsa", "OK", 74103, 918},      {"Wichita", "KS", 67202, 316},
    {"Little Rock", "AR", 72201, 501}, {"Birmingham", "AL", 35203, 205},
    {"Savannah", "GA", 31401, 912},   {"Tampa", "FL", 33602, 813},
    {"Austin", "TX", 78701, 512},     {"El Paso", "TX", 79901, 915},
    {"Albuquerque", "NM", 87102, 505}, {"Tucson", "AZ", 85701, 520},
    {"Fargo", "ND", 58102, 701},      {"Billings", "MT", 59101, 406},
    {"Duluth", "MN", 55802, 218},     {"Peoria", "IL", 61602, 309},
    {"Fort Wayne", "IN", 46802, 260}, {"Grand Rapids", "MI", 49503, 616},
    {"Erie", "PA", 16501, 814},       {"Burlington", "VT", 5401, 802},
    {"Bangor", "ME", 4401, 207},      {"Charleston", "WV", 25301, 304}};
// The empty last entry is deliberate data: about one vendor in eight gets no location.
const char* const kLocations[] = {"Downtown", "Industrial Park", "North Side", "Airport",
                                  "Harbor",   "Westgate",        "Eastside",   ""};
const char* const kClientTypes[] = {"Manufacturer", "Wholesaler", "Distributor", "Service",
                                    "Retailer"};

// The shares are percentages and must add up to 100, because the invoice loop compares them with a
// draw from 0 to 99.
struct Company { const char* code; const char* name; const char* title; const char* address;
                 const char* city; const char* state; int zip; const char* phone; int share; };
const Company kCompanies[] = {
    {"MAIN", "Harbor Lane Hardware", "Harbor Lane Hardware - Main Store", "1200 Harbor Lane",
     "Portland", "OR", 97209, "503 555-0100", 55},
    {"CONTR", "Harbor Lane Contractor Sales", "Harbor Lane Hardware - Contractor Sales",
     "88 Industrial Pkwy", "Portland", "OR", 97217, "503 555-0140", 30},
    {"MARINE", "Harbor Lane Marine Supply", "Harbor Lane Hardware - Marine Supply",
     "4 Riverside Dock", "Astoria", "OR", 97103, "503 555-0175", 15}};
// writeAds copies exactly five entries by index, one for each statement line.
const char* const kAdLines[] = {"Thank you for your business!", "Questions about a statement?",
                                "Call Accounts Payable at", "(503) 555-0100",
                                "Harbor Lane Hardware"};

struct TaxCode { const char* code; const char* description; int percent; int weight; };   // percent in 1/10000
const TaxCode kTaxCodes[] = {{"OR", "Oregon - no sales tax", 0, 40},
                             {"WA", "Washington state", 650, 20},
                             {"CA", "California base rate", 725, 15},
                             {"ID", "Idaho", 600, 10},
                             {"NV", "Nevada", 685, 5},
                             {"EX", "Tax exempt", 0, 10}};
struct Terms { const char* code; const char* terms; int days; int discount; int weight; };   // discount in cents of a percent
const Terms kTerms[] = {{"01", "Net 10 days", 10, 0, 10},   {"02", "Net 30 days", 30, 0, 45},
                        {"03", "Net 45 days", 45, 0, 15},   {"04", "Net 60 days", 60, 0, 10},
                        {"05", "2% 10, net 30", 30, 200, 15}, {"CD", "Cash on delivery", 0, 0, 5}};
struct Shipping { const char* code; const char* shipper; int weight; };
const Shipping kShipping[] = {{"UP", "Ground parcel", 40},        {"FX", "Overnight air", 10},
                              {"TR", "Common carrier truck", 25}, {"PU", "Will call pickup", 10},
                              {"ML", "Postal service", 10},       {"CR", "Local courier", 5}};
const char* const kBuyers[] = {"J. Ortega", "M. Chen", "R. Patel", "S. Novak", "D. Brooks"};

// Each line needs all six nouns: the product loop picks one with range(0, 5), and a missing entry
// would be a null pointer.
struct ProductLine { const char* prefix; const char* nouns[6]; };
const ProductLine kProductLines[] = {
    {"HDW", {"Steel hinge", "Door closer", "Cabinet pull", "Padlock", "Hasp", "Shelf bracket"}},
    {"FST", {"Hex bolt", "Wood screw", "Lag screw", "Flat washer", "Anchor", "Rivet"}},
    {"ELE", {"Wire nut", "Outlet box", "Breaker", "Cord reel", "Switch", "Conduit"}},
    {"PLB", {"Ball valve", "PVC elbow", "Pipe tape", "Faucet", "Trap kit", "Coupling"}},
    {"PNT", {"Roller", "Brush", "Primer", "Enamel", "Drop cloth", "Thinner"}},
    {"SAF", {"Gloves", "Goggles", "Hard hat", "Ear muffs", "Vest", "Respirator"}}};
const char* const kSizes[] = {"1/4 in", "3/8 in", "1/2 in", "3 in", "6 in", "qt", "gal", "lg", "sm"};

// Cuts made-up text to a field's width. "Yarborough Hose & Belting Distributors" has 38
// characters, so at width 35 it ends in "Distribut".
std::string fit(std::string s, size_t width) {
  if (s.size() > width) s.resize(width);
  return s;
}

// Turns a day number into text for the fields that store dates as strings: check dates take the
// two-digit year, a product's last order date the four-digit one.
std::string mmddyy(int64_t day, bool fourDigitYear) {
  rt::CivilDate d = rt::civilDate(day);
  char buf[16];
  if (fourDigitYear) std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.month, d.day, d.year);
  else std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
  return buf;
}

// Walks the table, taking each weight off the draw until the rest falls inside the current one.
// With kTerms, a draw of 60 drops to 50 after "01" and to 5 after "02", which is below 15, so "03"
// is chosen. The weights are summed here and need not make 100. The draw is below that sum, so the
// return after the loop is not reached with these tables.
template <class T, size_t N>
const T& pickWeighted(Rng& rng, const T (&items)[N], int T::*weight) {
  int total = 0;
  for (const T& t : items) total += t.*weight;
  int64_t r = rng.range(0, total - 1);
  for (const T& t : items) {
    if (r < t.*weight) return t;
    r -= t.*weight;
  }
  return items[N - 1];
}

// One file being filled: opened exclusively and loaded in one batch, its keys set
// aside meanwhile and built from the records at the end (much faster than growing
// them record by record), inside the same batch: a demo that stops half-way, or
// is killed, leaves the file as it was.
class Loader {
 public:
  // The error string belongs to the caller and is shared by the loaders alive at the same time. A
  // constructor cannot return a failure, so it leaves ok_ false, and add and finish then do
  // nothing but return false.
  Loader(const rt::FileDef& def, std::string& error) : file_(def), error_(error) {
    if (!dataFileExists(def)) ok_ = setError(file_.create());
    else ok_ = setError(file_.open(rt::OpenMode::Exclusive));
    if (!ok_) return;
    // noCompanyYet has already looked, but with a shared open that it did not keep; this repeats
    // the test under the exclusive open that lasts for the whole load.
    if (file_.file().records() != 0) {
      error_ = rt::driveRoot() + " already holds a company: " + def.name + " has records; "
               "make the demo in an empty directory";
      ok_ = false;
      return;
    }
    // The batch has to begin before the keys are set aside, so that a rollback covers that step
    // too. The second error check below serves both calls, since setKeysAside is skipped when the
    // batch did not start.
    load_ = std::make_unique<Transaction>(file_.file());
    if (rt::errorCode() == 0) file_.file().setKeysAside();
    if (rt::errorCode() != 0) ok_ = setError("cannot load " + def.name + ": " + lastError());
  }
  bool ok() const { return ok_; }
  // Adds the record in `source` (a buffer of the same layout).
  bool add(const rt::Record& source) {
    if (!ok_) return false;
    std::copy(source.data(), source.data() + source.size(), file_.rec().data());
    file_.file().add();
    if (rt::errorCode() != 0)
      ok_ = setError("cannot add to " + file_.def().name + ": " + lastError());
    return ok_;
  }
  bool finish() {
    if (!ok_) return false;
    // Keys are rebuilt before the commit, so records and keys become permanent together. On a
    // failure here load_ is left uncommitted and its destructor ends the batch.
    file_.file().restoreKeys();
    if (rt::errorCode() != 0)
      return ok_ = setError("cannot build the keys of " + file_.def().name + ": " + lastError());
    load_->commit();
    if (rt::errorCode() != 0)
      ok_ = setError("cannot finish " + file_.def().name + ": " + lastError());
    load_.reset();
    file_.file().close();
    return ok_;
  }

 private:
  // Returns true for an empty text, which lets it wrap calls that report success that way, and
  // leaves an earlier message in place.
  bool setError(const std::string& e) {
    if (!e.empty()) error_ = e;
    return e.empty();
  }
  ToolFile file_;
  std::string& error_;
  // Declared after file_, so it is destroyed first, while the file it works on still exists.
  std::unique_ptr<Transaction> load_;   // rolls back unless finished
  bool ok_ = false;
};

// The vendor numbered `i`, the same in every pass.
void makeVendor(uint64_t seed, int64_t i, int64_t count, int64_t today, VendorsRecord& v) {
  // Every value below comes from this one sequence, so adding, removing or moving a draw changes
  // the fields that follow it for every vendor.
  Rng rng = itemRng(seed, 1, i);
  v.clear();
  std::string surname = rng.pick(kSurnames);
  std::string name = surname + " " + rng.pick(kTrades) + " " + rng.pick(kSuffixes);
  char code[32];
  std::string letters = surname.substr(0, 3);
  for (char& c : letters) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The running number makes the code unique, whatever the surname. With i = 41 and the surname
  // Barlow the code is BAR00042; from 100000 vendors on, one letter gives way to a sixth digit and
  // it is BA000042. Both forms have eight characters up to vendor 999999.
  if (count < 100000) std::snprintf(code, sizeof code, "%s%05lld", letters.c_str(), static_cast<long long>(i + 1));
  else std::snprintf(code, sizeof code, "%.2s%06lld", letters.c_str(), static_cast<long long>(i + 1));
  v.CODE = code;
  v.NAME = fit(name, 35);
  const City& city = rng.pick(kCities);
  std::string street = std::to_string(rng.range(1, 9999)) + " " + rng.pick(kStreets);
  if (rng.chance(0.15)) street += ", Suite " + std::to_string(rng.range(1, 40) * 10);
  v.ADDRESS = fit(street, 30);
  v.CITY = city.name;
  v.STATE = city.state;
  int64_t zip5 = city.zip + rng.range(0, 30);
  // Holds nine digits in one number: 97201 becomes 972010000, and an extension drawn as 1234 makes
  // it 972011234. About half the vendors keep 0000, meaning no extension.
  v.ZIP = zip5 * 10000 + (rng.chance(0.5) ? rng.range(1, 9999) : 0);
  if (rng.chance(0.2)) {   // a separate shipping address
    v.SNAME = fit(name + " Warehouse", 35);
    v.SADDRESS = fit(std::to_string(rng.range(1, 9999)) + " " + rng.pick(kStreets), 30);
    v.SCITY = city.name;
    v.SSTATE = city.state;
    v.SZIP = zip5 * 10000;
  }
  v.CONTACT1 = std::string(rng.pick(kFirstNames)) + " " + rng.pick(kSurnames);
  if (rng.chance(0.4)) v.CONTACT2 = std::string(rng.pick(kFirstNames)) + " " + rng.pick(kSurnames);
  // Area code 503 gives 5035550000, and adding 100 to 199 yields 503 555-0100 to 555-0199, the
  // range set apart for fictional numbers.
  int64_t phoneBase = int64_t{city.area} * 10000000 + 5550000;
  v.PHONE1 = phoneBase + rng.range(100, 199);
  if (rng.chance(0.5)) v.PHONE2 = phoneBase + rng.range(100, 199);
  if (rng.chance(0.1)) v.PHONE3 = phoneBase + rng.range(100, 199);
  if (rng.chance(0.6)) v.FAX = phoneBase + rng.range(100, 199);
  v.LOCATION = rng.pick(kLocations);
  v.TYPECONT = rng.pick(kClientTypes);
  double s = rng.unit();
  v.TYPEMUS = s < 0.85 ? data::kVendorActive : data::kVendorNonActive;   // only what the form offers
  // At least 200 days back, while invoices reach back at most 180, so no vendor is billed before
  // its start date.
  int64_t start = today - rng.range(200, 3650);
  v.STARTDATE = start;
  if (rng.chance(0.1)) v.BIRTHDATE = rt::dayNumber(static_cast<int>(rng.range(1950, 1990)),
                                                   static_cast<int>(rng.range(1, 12)),
                                                   static_cast<int>(rng.range(1, 28)));
  v.LIMIT.setScaled(rng.range(2, 100) * 50000);
  v.DATE = start;
  v.NETCODE = pickWeighted(rng, kTerms, &Terms::weight).code;
  v.TAXCODE = pickWeighted(rng, kTaxCodes, &TaxCode::weight).code;
  v.SHIPMETHOD = pickWeighted(rng, kShipping, &Shipping::weight).code;
}

// How many products each vendor carries when the demo is given a total: one
// vendor in ten carries none, and each product goes to one of the others at
// random (all vendors when none was picked to carry any).
std::vector<int64_t> productCounts(const DemoOptions& o) {
  // Uses streams of its own, so asking for a product total leaves the vendors and invoices of the
  // same seed unchanged. The counts add up to exactly o.products, and a carrier may still end up
  // with none.
  std::vector<int64_t> counts(static_cast<size_t>(o.vendors));
  std::vector<size_t> carriers;
  for (int64_t i = 0; i < o.vendors; ++i)
    if (itemRng(o.seed, 4, i).chance(0.9)) carriers.push_back(static_cast<size_t>(i));
  if (carriers.empty())
    for (int64_t i = 0; i < o.vendors; ++i) carriers.push_back(static_cast<size_t>(i));
  const auto last = static_cast<int64_t>(carriers.size()) - 1;
  for (int64_t j = 0; j < o.products; ++j)
    ++counts[carriers[static_cast<size_t>(itemRng(o.seed, 5, j).range(0, last))]];
  return counts;
}

// Vendor codes are needed by every invoice; the rest is remade when written.
std::vector<std::string> vendorCodes(const DemoOptions& o) {
  std::vector<std::string> codes;
  codes.reserve(static_cast<size_t>(o.vendors));
  VendorsRecord v;
  for (int64_t i = 0; i < o.vendors; ++i) {
    // The count passed here must be the one used when the vendors are written, because it decides
    // the layout of the code; otherwise invoices would name vendors that do not exist.
    makeVendor(o.seed, i, o.vendors, o.today, v);
    codes.push_back(v.CODE.clip());
  }
  return codes;
}

// Each block loads one file, and the end of its scope destroys the loader. The batches are
// separate: if a later table fails, those already finished stay filled.
bool loadSmallFiles(DemoCounts& counts, std::string& error) {
  {
    Loader l(data::infoDef(), error);
    InfoRecord inf;
    for (const Company& c : kCompanies) {
      inf.clear();
      inf.TITLE = c.title;
      inf.CODE = c.code;
      inf.NAME = c.name;
      inf.ADDRESS = c.address;
      inf.CITY = c.city;
      inf.STATE = c.state;
      inf.ZIP = int64_t{c.zip} * 10000;
      inf.PHONE = c.phone;
      if (!l.add(inf)) return false;
      ++counts.companies;
    }
    if (!l.finish()) return false;
  }
  {
    Loader l(data::taxcodeDef(), error);
    TaxcodeRecord tax;
    for (const TaxCode& t : kTaxCodes) {
      tax.clear();
      tax.TAXCODE = t.code;
      tax.DESCRIP = t.description;
      tax.PERCENT.setScaled(t.percent);
      if (!l.add(tax)) return false;
      ++counts.taxCodes;
    }
    if (!l.finish()) return false;
  }
  {
    Loader l(data::netcodeDef(), error);
    NetcodeRecord net;
    for (const Terms& t : kTerms) {
      net.clear();
      net.CODE = t.code;
      net.TERMS = t.terms;
      net.DAYS = t.days;
      net.DISCOUNT.setScaled(t.discount);
      if (!l.add(net)) return false;
      ++counts.terms;
    }
    if (!l.finish()) return false;
  }
  {
    Loader l(data::shipDef(), error);
    ShipRecord shi;
    for (const Shipping& s : kShipping) {
      shi.clear();
      shi.CODE = s.code;
      shi.SHIPPER = s.shipper;
      if (!l.add(shi)) return false;
      ++counts.shipping;
    }
    if (!l.finish()) return false;
  }
  return true;
}

// Record 1 of ADS: the statement lines (the file holds only that record).
bool writeAds(std::string& error) {
  ToolFile f(data::adsDef());
  error = dataFileExists(f.def()) ? f.open(rt::OpenMode::Exclusive) : f.create();
  if (!error.empty()) return false;
  AdsRecord ads;
  ads.clear();
  ads.LINE1 = kAdLines[0];
  ads.LINE2 = kAdLines[1];
  ads.LINE3 = kAdLines[2];
  ads.LINE4 = kAdLines[3];
  ads.LINE5 = kAdLines[4];
  // The get tells whether record 1 exists and also fills the file's buffer, so the new lines are
  // copied in only afterwards. After initTree the record is normally there and is replaced by put.
  f.file().get(int64_t{1});
  bool exists = rt::errorCode() == 0;
  f.rec().assign(ads.bytes());
  if (exists) f.file().put();
  else f.file().add();
  if (rt::errorCode() != 0) {
    error = "cannot write ADS record 1: " + lastError();
    return false;
  }
  return true;
}

// A payment of `cents` on invoice `inv`.
void makePayment(const OrderapRecord& inv, int64_t receipt, int64_t day, int64_t cents,
                 int64_t today, Rng& rng, PaymentpRecord& p) {
  p.clear();
  p.CUS_CODE = inv.CUS_CODE.get();
  p.RECIEPTNUM = receipt;
  p.INVOICENUM = inv.INVOICENUM.get();
  p.COMPCODE = inv.COMPCODE.get();
  p.ORDER = inv.ORDER.get();
  p.DATE = day;
  p.AMTDUE.setScaled(cents);
  // One draw splits the methods: below 0.8 a check, from 0.8 to 0.9 cash, the rest a money order.
  // The check fields stay cleared for the last two.
  double m = rng.unit();
  if (m < 0.8) {
    p.METHOD = "Check";
    // Receipt numbers are not reused, so neither are check numbers: receipt 7 is paid by check
    // 10007.
    p.CHKNUM = std::to_string(10000 + receipt);
    p.CHKDATE = mmddyy(day, false);
    p.RETURNED = today - day > 10 ? "Yes" : "No";
  } else {
    p.METHOD = m < 0.9 ? "Cash" : "M/O";
  }
}

// The demo goes only where no company is yet: no business file holds a record.
bool noCompanyYet(std::string& error) {
  for (const rt::FileDef* def : data::allFileDefs()) {
    // CONTROL and ADS are passed over because initTree puts a record in each, so a tree that was
    // only set up still counts as empty.
    if (def->base != rt::FileBase::DriveRoot || def->name == "CONTROL" || def->name == "ADS" ||
        data::isLogonFile(*def) || !dataFileExists(*def))
      continue;
    ToolFile f(*def);
    error = f.open(rt::OpenMode::Shared);
    // The code is read right after the open, so that missing keys can be told from other failures.
    // Such a file counts as occupied, and its records are not asked for, since the open did not
    // succeed.
    const bool noKeys = rt::errorCode() == rt::KeysMustBeRebuilt;
    if (!error.empty() && !noKeys) return false;
    if (noKeys || f.file().records() > 0) {
      // Files with keys missing are what a load stopped half-way left behind.
      error = rt::driveRoot() + " already holds a company, or one half made (" + def->name +
              (noKeys ? " lacks its keys" : " has records") + "); make the demo in an empty directory, "
              "or remove " + (std::filesystem::path(rt::driveRoot()) / "MENU").string() +
              " to start afresh";
      return false;
    }
  }
  return true;
}

}  // namespace

bool buildDemoCompany(const DemoOptions& o, DemoCounts& counts, std::string& error) {
  if (!noCompanyYet(error)) return false;
  Progress progress;
  TreeReport tree;
  // Must follow the check above: passing true also rewrites the heading of a CONTROL file that is
  // already there.
  if (!initTree(std::string(kDemoHeading), true, tree, error)) return false;
  if (!writeAds(error) || !loadSmallFiles(counts, error)) return false;

  const std::vector<std::string> codes = vendorCodes(o);
  // Unpaid cents by vendor index, in step with codes; the invoice pass fills it and the vendor
  // pass reads it.
  std::vector<int64_t> due(codes.size());

  // Invoices and their payments, streamed: nothing of them is kept but the dues.
  {
    Loader invoices(data::orderapDef(), error);
    Loader payments(data::paymentpDef(), error);
    if (!invoices.ok() || !payments.ok()) return false;
    OrderapRecord inv;
    PaymentpRecord pay;
    int64_t receipt = 0;
    for (int64_t i = 0; i < o.invoices && !codes.empty(); ++i) {
      Rng rng = itemRng(o.seed, 2, i);
      inv.clear();
      // Half the invoices go to a few busy vendors, the rest spread evenly.
      double u = rng.unit();
      // Cubing u crowds the draws towards the low indexes: with 1000 vendors, u = 0.5 picks vendor
      // 125 instead of 500. The check below catches a product that rounds up to the size itself.
      auto vendor = static_cast<size_t>(rng.chance(0.5) ? u * u * u * static_cast<double>(codes.size())
                                                        : u * static_cast<double>(codes.size()));
      if (vendor >= codes.size()) vendor = codes.size() - 1;
      // A draw of 70 is past the 55 of MAIN, leaving 15, which is below the 30 of CONTR, so the
      // invoice goes to CONTR.
      int64_t share = rng.range(0, 99);
      const Company* company = &kCompanies[0];
      for (const Company& c : kCompanies) {
        company = &c;
        if (share < c.share) break;
        share -= c.share;
      }
      int64_t day = o.today - rng.range(0, 180);
      // A random exponent from 3.5 to 6.5 gives totals from 3162 cents to about 3.16 million, with
      // small invoices far more common than an even draw would make them.
      int64_t total = static_cast<int64_t>(std::pow(10.0, 3.5 + rng.unit() * 3.0));   // cents
      int64_t shipping = rng.chance(0.6) ? rng.range(500, 15000) : 0;
      // Shipping is held to a quarter of the total so that it cannot swallow a small invoice. The
      // subtotal is later taken as what remains, so the parts add up to the cent despite rounding:
      // a total of 10000 with 2000 shipping and 5 percent tax gives 400 tax and 7600 subtotal.
      if (shipping > total / 4) shipping = total / 4;
      int64_t taxes = (total - shipping) * rng.range(0, 8) / 100;
      // Order numbers run on without gaps, while invoice numbers come from blocks of nine: invoice
      // 0 draws from 10000 to 10008, invoice 1 from 10009 to 10017.
      inv.ORDER = 100001 + i;
      // Vendors never bill one invoice number twice: each invoice has numbers of its own.
      inv.INVOICENUM = 10000 + i * 9 + rng.range(0, 8);
      inv.COMPCODE = company->code;
      inv.CUS_CODE = codes[vendor];
      inv.SNAME = company->name;
      inv.SADDRESS = company->address;
      inv.SCITY = company->city;
      inv.SSTATE = company->state;
      inv.SZIP = int64_t{company->zip} * 10000;
      inv.PERSON = rng.pick(kBuyers);
      inv.DATE = day;
      inv.SHIPPING.setScaled(shipping);
      inv.WEIGHT = rng.range(1, 500);
      inv.ONCES = rng.range(0, 15);
      inv.BOXES = rng.range(1, 40);
      inv.TAXES.setScaled(taxes);
      inv.SUBTOTAL.setScaled(total - shipping - taxes);
      inv.SUBTOTAL2.setScaled(total - shipping - taxes);
      inv.TOTAL.setScaled(total);
      inv.ITEMCNT = rng.range(1, 60);

      // Older invoices are mostly paid; recent ones mostly open.
      int64_t age = o.today - day;
      double fullP = age > 60 ? 0.92 : age > 30 ? 0.60 : 0.15;
      double partP = age > 60 ? 0.05 : age > 30 ? 0.15 : 0.10;
      double r = rng.unit();
      // At age 45, r = 0.70 misses 0.60 but is below 0.75, so a part is paid: 45 percent of 10000
      // cents leaves 5500 due. A part is at most 80 percent, so such an invoice stays open.
      int64_t paid = r < fullP ? total : r < fullP + partP ? total * rng.range(30, 80) / 100 : 0;
      inv.AMTPAID.setScaled(paid);
      inv.AMTDUE.setScaled(total - paid);
      if (!invoices.add(inv)) return false;
      ++counts.invoices;
      if (total > paid) ++counts.openInvoices;
      due[vendor] += total - paid;

      if (paid > 0) {   // one payment, or two that add up to it
        // Only an invoice paid in full may be split. The second payment is the remainder, so an
        // odd cent is not lost: 10001 becomes 5000 and 5001.
        int64_t first = paid == total && rng.chance(0.2) ? paid / 2 : paid;
        // Capped at today, as is the second date, so recent invoices get no payments in the
        // future; the second payment never comes before the first.
        int64_t payDay = std::min(o.today, day + rng.range(5, 45));
        makePayment(inv, ++receipt, payDay, first, o.today, rng, pay);
        if (!payments.add(pay)) return false;
        ++counts.payments;
        if (first < paid) {
          int64_t secondDay = std::min(o.today, payDay + rng.range(10, 30));
          makePayment(inv, ++receipt, secondDay, paid - first, o.today, rng, pay);
          if (!payments.add(pay)) return false;
          ++counts.payments;
        }
      }
      progress.update("Invoices", i + 1, o.invoices);
    }
    progress.update("Building invoice and payment keys", counts.invoices);
    if (!invoices.finish() || !payments.finish()) return false;
  }

  // Vendors with their balances, and the products they carry.
  {
    Loader vendors(data::vendorsDef(), error);
    Loader products(data::productsDef(), error);
    if (!vendors.ok() || !products.ok()) return false;
    VendorsRecord v;
    ProductsRecord pro;
    int64_t item = 0;
    // A negative o.products means no total was asked for; the vector is then empty and each vendor
    // draws 0 to 4 products below. A total of zero gives a vector of zeros instead, and so no
    // products.
    const std::vector<int64_t> carried = o.products >= 0 ? productCounts(o) : std::vector<int64_t>{};
    for (int64_t i = 0; i < o.vendors; ++i) {
      makeVendor(o.seed, i, o.vendors, o.today, v);
      v.DUE.setScaled(due[static_cast<size_t>(i)]);
      if (!vendors.add(v)) return false;
      ++counts.vendors;
      // Separate from the sequence inside makeVendor, so changes to the product draws do not
      // disturb the vendor fields.
      Rng rng = itemRng(o.seed, 3, i);
      const ProductLine& line = rng.pick(kProductLines);
      for (int64_t n = carried.empty() ? rng.range(0, 4) : carried[static_cast<size_t>(i)]; n > 0; --n) {
        pro.clear();
        char code[24];
        // The number runs on across all vendors, which keeps item codes unique even when vendors
        // share a prefix.
        std::snprintf(code, sizeof code, "%s-%07lld", line.prefix, static_cast<long long>(++item));
        pro.ITEM = code;
        pro.DESC = fit(std::string(line.nouns[rng.range(0, 5)]) + " " + rng.pick(kSizes), 24);
        int64_t price = rng.range(49, 49999);
        // The other prices are percentages of this one in whole cents, rounded down: 49 gives 46,
        // 44 and 41, and a purchase price of 29.
        pro.PRICE.setScaled(price);
        pro.PRICE2.setScaled(price * 95 / 100);
        pro.PRICE3.setScaled(price * 90 / 100);
        pro.PRICE4.setScaled(price * 85 / 100);
        pro.PURCHASE.setScaled(price * 60 / 100);
        pro.DISTRIBUTOR = v.CODE.get();
        pro.QNTAV = rng.range(0, 500);
        pro.MINUMUM = rng.range(5, 50);
        pro.TAXABLE = rng.chance(0.8) ? "Y" : "N";
        if (rng.chance(0.7)) pro.LASTDATEORD = mmddyy(o.today - rng.range(1, 400), true);
        if (!products.add(pro)) return false;
        ++counts.products;
      }
      progress.update("Vendors", i + 1, o.vendors);
    }
    progress.update("Building vendor and product keys", counts.vendors);
    // Keys are built and the batches committed here, vendors first; until then neither file's new
    // records are permanent.
    if (!vendors.finish() || !products.finish()) return false;
  }
  return true;
}
