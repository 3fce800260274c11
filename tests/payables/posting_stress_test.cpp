// Stations posting new payments and changing posted ones (amounts and invoices)
// against the same few invoices for a few seconds, some killed at random
// moments and replaced; then the files must add up: receipt numbers unique,
// each invoice's amount paid the sum of its payments (and amount paid plus
// amount due its total), each vendor's balance the sum of its invoices, no
// unfinished unit once a file is opened, and zeph-data check clean.
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <filesystem>
#include <fstream>

#include <sqlite3.h>

#include "posting_fixture.h"
#include "runtime/storage_place.h"
#include "runtime/unit_journal.h"

// Built a second time (payables_pg_tests, ZEPH_TEST_PG) with the company on a
// PostgreSQL cluster of the test's own, which is restarted once in the middle
// of the run: every station loses its connection at that moment.
#ifdef ZEPH_TEST_PG
constexpr bool kOnServer = true;
#else
constexpr bool kOnServer = false;
#endif

namespace {

using namespace posttest;
using Clock = std::chrono::steady_clock;

constexpr int kStations = 4;
constexpr int kInvoices = 6;
constexpr auto kRun = std::chrono::milliseconds(3000);
const char* kVendors[] = {"ACME", "BEST", "CORE"};

struct Counters {
  std::atomic<long> posted{0}, changed{0}, refused{0};
};

// A new payment: a receipt number taken as the payment table takes it (the
// highest + 1, its placeholder stored at once, the next number when another
// station took it), then posted. Returns false when no number could be had.
bool newPayment(std::mt19937& rng, Counters& n) {
  PaymentpRecord buf;
  rt::RecordFile f(data::paymentpDef(), buf);
  f.open(rt::OpenMode::Shared);
  for (int attempt = 0; attempt < 100; ++attempt) {
    f.set(PaymentpRecord::RECIEPT);
    f.previous();
    const int64_t next = rt::errorCode() == 0 ? buf.RECIEPTNUM.get() + 1 : 1;
    buf.clear();
    buf.RECIEPTNUM = next;
    f.add();
    if (rt::errorCode() == rt::DuplicateKey) continue;
    if (rt::errorCode() != 0) return false;
    const std::vector<uint8_t> placeholder = buf.bytes();
    f.close();
    const int64_t order = 1 + static_cast<int64_t>(rng() % kInvoices);
    Post.Before.assign(placeholder);
    IN2.assign(placeholder);
    IN2.CUS_CODE = kVendors[rng() % 3];   // not always the invoice's own vendor
    IN2.ORDER = order;
    IN2.AMTDUE.setScaled(1 + static_cast<int64_t>(rng() % 5000));
    Mem.Action = 2;
    SALESPOST();
    (Mem.Action == 0 ? n.posted : n.refused) += 1;
    return true;
  }
  return false;
}

// A posted payment changed: another amount, and now and then another invoice.
void changePayment(std::mt19937& rng, Counters& n) {
  PaymentpRecord buf;
  rt::RecordFile f(data::paymentpDef(), buf);
  f.open(rt::OpenMode::Shared);
  f.set(PaymentpRecord::RECIEPT);
  f.previous();
  if (rt::errorCode() != 0) return;
  buf.RECIEPTNUM = 1 + static_cast<int64_t>(rng() % static_cast<uint64_t>(buf.RECIEPTNUM.get()));
  f.get(PaymentpRecord::RECIEPT);
  if (rt::errorCode() != 0 || buf.ORDER.get() == 0) return;   // gone, or another station's placeholder
  const std::vector<uint8_t> before = buf.bytes();
  f.close();
  Post.Before.assign(before);
  IN2.assign(before);
  if (rng() % 3 == 0) IN2.ORDER = 1 + static_cast<int64_t>(rng() % kInvoices);
  IN2.AMTDUE.setScaled(static_cast<int64_t>(rng() % 5000));
  Mem.Action = 2;
  SALESPOST();
  (Mem.Action == 0 ? n.changed : n.refused) += 1;
}

// One station, until the deadline.
int station(unsigned seed, Clock::time_point deadline, Counters& n) {
  std::mt19937 rng(seed);
  payables::setPostingHoldWait(5);
  while (Clock::now() < deadline) {
    try {
      if (rng() % 2 == 0) {
        if (!newPayment(rng, n)) {
          if (!kOnServer) return 3;
          usleep(20000);   // the server is away: try again, as a user would
        }
      } else {
        changePayment(rng, n);
      }
    } catch (const rt::ScriptExhausted&) {
      // The error screen of a lost connection waits for a key no one types.
      if (!kOnServer) throw;
      n.refused += 1;
    }
  }
  return 0;
}

// Rows of the journal's UNITS table (0 when there is no journal).
int64_t unfinishedUnits(const std::string& journal) {
  if (access(journal.c_str(), F_OK) != 0) return 0;
  sqlite3* db = nullptr;
  int64_t n = -1;
  if (sqlite3_open_v2(journal.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM UNITS", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return n;
}

// zeph-data check on the drive root: its exit code, its output in `out`. The
// receipt placeholders of killed stations are expected here: check removes them.
int dataCheck(std::string& out) {
  const std::string tool = std::string(ZEPH_BUILD_DIR) + "/zeph-data";
  const std::string cmd = "'" + tool + "' check --remove-placeholders --root '" + rt::driveRoot() + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, p)) > 0) out.append(chunk, got);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#ifdef ZEPH_TEST_PG
class PostingStress : public PostingTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zeph-stress-pg-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    state_ = pattern;
    ASSERT_EQ(cluster("start"), 0) << "the test's cluster did not start";
    std::ifstream in(state_ + "/pg-url");
    rt::ServerPlace place;
    std::getline(in, place.url);
    place.schema = "stress";
    rt::setServerPlace(place);
    PostingTest::SetUp();
    // zeph-data check, a process of its own, finds the company by its setting.
    ASSERT_EQ(rt::writeServerSetting(rt::driveRoot(), place), "");
  }
  void TearDown() override {
    PostingTest::TearDown();
    rt::setServerPlace({});
    cluster("stop");
    std::filesystem::remove_all(state_);
  }
 public:
  int cluster(const char* what) {
    return std::system(("'" + std::string(ZEPH_SOURCE_DIR) + "/scripts/pg-cluster.sh' " + what + " '" + state_ +
                        "' >/dev/null").c_str());
  }
 private:
  std::string state_;
};
#else
class PostingStress : public PostingTest {
 public:
  int cluster(const char*) { return 0; }
};
#endif

TEST_F(PostingStress, StationsPostingAndKilledAtRandomLeaveEveryTotalRight) {
  {
    rt::FileDef info = data::infoDef();   // comes with the package; zeph-data check wants it
    info.creatable = true;
    rt::Record rec(info);
    rt::RecordFile f(info, rec);
    f.create();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  }
  for (const char* v : kVendors) addVendor({.code = v});
  for (int i = 1; i <= kInvoices; ++i) addInvoice(i, kVendors[i % 3], 100000 * i);

  auto* n = static_cast<Counters*>(mmap(nullptr, sizeof(Counters), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(n, MAP_FAILED);
  new (n) Counters();
  const auto deadline = Clock::now() + kRun;
  std::mt19937 rng(20261222);
  unsigned seed = 1;
  auto spawn = [&] {
    const unsigned s = seed++;
    const pid_t pid = fork();
    if (pid == 0) _exit(station(s, deadline, *n));
    return pid;
  };
  std::vector<pid_t> live;
  for (int i = 0; i < kStations; ++i) live.push_back(spawn());
  int kills = 0, failures = 0, restarts = 0;
  const auto halfway = deadline - kRun / 2;
  while (Clock::now() + std::chrono::milliseconds(100) < deadline) {
    if (kOnServer && restarts == 0 && Clock::now() > halfway) {
      EXPECT_EQ(cluster("restart"), 0);
      ++restarts;
    }
    usleep(static_cast<useconds_t>(30000 + rng() % 250000));
    const size_t victim = rng() % live.size();
    kill(live[victim], SIGKILL);
    int status = 0;
    waitpid(live[victim], &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++kills;
    else if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) ++failures;
    live[victim] = spawn();
  }
  for (pid_t pid : live) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) ++failures;
  }
  EXPECT_EQ(failures, 0) << "a station ended otherwise than by its kill or its deadline";

  // The files, read afresh: the first open finishes what the killed stations left.
  int mismatches = 0;
  std::map<int64_t, int64_t> paidTo;   // order -> the sum of its payments
  std::set<int64_t> receipts;
  int64_t payments = 0, placeholders = 0, duplicates = 0;
  {
    OtherStation<PaymentpRecord> p(data::paymentpDef());
    p.file.set(rt::kRecordOrder);
    for (p.file.next(); rt::errorCode() == 0; p.file.next()) {
      if (!receipts.insert(p.buf.RECIEPTNUM.get()).second) ++duplicates;
      if (p.buf.ORDER.get() == 0) ++placeholders;
      else ++payments, paidTo[p.buf.ORDER.get()] += p.buf.AMTDUE.scaled();
    }
  }
  EXPECT_EQ(duplicates, 0);
  mismatches += static_cast<int>(duplicates);
  std::map<std::string, int64_t> dueOf;
  {
    OtherStation<OrderapRecord> o(data::orderapDef());
    for (int i = 1; i <= kInvoices; ++i) {
      o.buf.ORDER = i;
      o.file.get(OrderapRecord::ORDER_KEY);
      ASSERT_EQ(rt::errorCode(), 0);
      const bool right = o.buf.AMTPAID.scaled() == paidTo[i] &&
                         o.buf.AMTPAID.scaled() + o.buf.AMTDUE.scaled() == o.buf.TOTAL.scaled();
      EXPECT_TRUE(right) << "invoice " << i << ": paid " << o.buf.AMTPAID.scaled() << ", due " << o.buf.AMTDUE.scaled()
                         << ", its payments " << paidTo[i];
      mismatches += right ? 0 : 1;
      dueOf[o.buf.CUS_CODE.clip()] += o.buf.AMTDUE.scaled();
    }
  }
  for (const char* v : kVendors) {
    const int64_t stored = due(v);
    EXPECT_EQ(stored, dueOf[v]) << v;
    mismatches += stored == dueOf[v] ? 0 : 1;
  }
  const std::string journal = rt::unitJournalPath(rt::driveRoot());
  EXPECT_EQ(unfinishedUnits(journal), 0) << "units left unfinished after an open";
  std::string report;
  EXPECT_EQ(dataCheck(report), 0) << report;
  EXPECT_NE(report.find("All files are sound"), std::string::npos) << report;

  if (kOnServer) {
    EXPECT_EQ(restarts, 1);
  }
  std::printf("posting stress (%s, %d server restarts): %d stations for %lld ms, %lld payments (%ld posted, %ld changes, %ld refused by a race, "
              "%lld placeholders of killed stations), %d kills, %d mismatches\n",
              kOnServer ? "server" : "local files", restarts, kStations, static_cast<long long>(kRun.count()), static_cast<long long>(payments), n->posted.load(),
              n->changed.load(), n->refused.load(), static_cast<long long>(placeholders), kills, mismatches);
  EXPECT_GT(kills, 3);
  EXPECT_GT(payments, 5);
  EXPECT_GT(n->changed.load(), 2);
  EXPECT_EQ(mismatches, 0);
  munmap(n, sizeof(Counters));
}

}  // namespace
