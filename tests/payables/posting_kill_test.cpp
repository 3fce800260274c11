// A station killed at every point where a posting changes a file, and the
// recovery the next open runs: afterwards the payment, both invoices of a move
// and both vendors' balances are all as before or all as after.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "posting_fixture.h"
#include "runtime/fault_vfs.h"
#include "support/test_storage.h"

namespace {

namespace fs = std::filesystem;
using namespace posttest;

class PostingKill : public PostingTest {
 protected:
  // The drive root in memory where there is a memory file system: the trials
  // sync often, and a process killed keeps what it wrote to the system's cache
  // either way.
  void SetUp() override {
    PostingTest::SetUp();
    ZEPH_LOCAL_FILES_ONLY("the kill points are the writes of SQLite's file system; on the server a unit is one "
                          "transaction, and the posting stress test kills stations there");
    if (access("/dev/shm", W_OK) != 0) return;
    std::string pattern = "/dev/shm/zeph-post-XXXXXX";
    root_ = mkdtemp(pattern.data());
    fs::copy(fs::path(dir()) / "MENU", root_ / "MENU", fs::copy_options::recursive);
    rt::setDriveRoot(root_.string());
  }
  void TearDown() override {
    PostingTest::TearDown();
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  // What the files say, read afresh (the open finishes an unfinished unit).
  std::string state() {
    auto p = storedPayment(7);
    const Invoice one = invoice(1), two = invoice(2);
    char line[200];
    std::snprintf(line, sizeof line, "payment %lld on %lld; invoice 1 %lld/%lld; invoice 2 %lld/%lld; ACME %lld BEST %lld",
                  p ? static_cast<long long>(p->AMTDUE.scaled()) : -1LL, p ? static_cast<long long>(p->ORDER.get()) : -1LL,
                  static_cast<long long>(one.due), static_cast<long long>(one.paid), static_cast<long long>(two.due),
                  static_cast<long long>(two.paid), static_cast<long long>(due("ACME")),
                  static_cast<long long>(due("BEST")));
    return line;
  }
  void restore() {
    std::error_code ec;
    fs::remove_all(menu(), ec);
    fs::copy(saved(), menu(), fs::copy_options::recursive);
  }
  fs::path root() const { return root_.empty() ? fs::path(dir()) : root_; }
  fs::path menu() const { return root() / "MENU"; }
  fs::path saved() const { return root() / "saved-MENU"; }

  // The posting of the test, in a station of its own killed at point `n` (0:
  // never): -SIGKILL, or 0 when it posted before reaching point n.
  int postKilledAt(long n, const std::vector<uint8_t>& before) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (n > 0) faultvfs::arm(faultvfs::Action::Kill, n);
      post(before, "BEST", 2, 2500);
      faultvfs::disarm();
      _exit(Mem.Action == 0 ? 0 : 3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
  }

 private:
  fs::path root_;
};

TEST_F(PostingKill, AStationKilledAtAnyPointOfAPostingLeavesAllOrNone) {
  faultvfs::install();
  addVendor({.code = "ACME", .due = 250.0});
  addVendor({.code = "BEST", .due = 100.0});
  addInvoice(1, "ACME", 25000, 3000);
  addInvoice(2, "BEST", 10000);
  const std::vector<uint8_t> before = storePayment(7, "ACME", 1, 3000);
  fs::copy(menu(), saved(), fs::copy_options::recursive);
  const std::string was = state();
  ASSERT_EQ(was, "payment 3000 on 1; invoice 1 25000/3000; invoice 2 10000/0; ACME 25000 BEST 10000");
  ASSERT_EQ(postKilledAt(0, before), 0);
  const std::string after = state();
  ASSERT_EQ(after, "payment 2500 on 2; invoice 1 28000/0; invoice 2 7500/2500; ACME 28000 BEST 7500");

  int points = 0, none = 0, all = 0;
  bool finished = false;
  for (long n = 1; n < 2000; ++n) {
    SCOPED_TRACE("killed at point " + std::to_string(n));
    restore();
    const int status = postKilledAt(n, before);
    if (status == 0) {   // posted before point n: every point was tried
      finished = true;
      break;
    }
    ASSERT_EQ(status, -SIGKILL);
    ++points;
    const std::string now = state();
    EXPECT_TRUE(now == was || now == after) << now;
    (now == after ? all : none) += 1;
    if (HasFailure()) break;
  }
  std::printf("posting kill points tried: %d (after recovery %d with no write, %d with all)\n", points, none, all);
  EXPECT_TRUE(finished || HasFailure()) << "the posting makes more writes than the sweep tries";
  EXPECT_GT(none, 0);
  EXPECT_GT(all, 0);
}

}  // namespace
