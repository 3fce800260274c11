// Imports large enough to set the keys aside (more records than the file held, at
// least 1,000), duplicate vendor invoices, and what a refused or stopped load
// leaves behind: the file as it was, keys included, or no file at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "check_cases.h"
#include "tool_runner.h"

namespace {

using tooltest::TempDir;
namespace fs = std::filesystem;

// "CODE,NAME" and `rows` vendors V00000, V00001 ...; `lines` replaces the given
// CSV lines (line 2 is the first vendor).
std::string vendorsCsv(int rows, const std::map<int, std::string>& lines = {}) {
  std::string csv = "CODE,NAME\n";
  for (int i = 0; i < rows; ++i) {
    auto it = lines.find(i + 2);
    char row[64];
    std::snprintf(row, sizeof row, "V%05d,Vendor %d", i, i);
    csv += (it != lines.end() ? it->second : std::string(row)) + "\n";
  }
  return csv;
}

bool sound(const TempDir& dir) {
  auto r = dir.run({"check"});
  return r.exitCode == 0 && r.out.find("All files are sound") != std::string::npos;
}

TEST(BulkImport, ManyRecordsIntoAFileWithFewerAreKeyedAndCounted) {
  TempDir dir;
  ASSERT_EQ(dir.run({"init"}).exitCode, 0);
  ASSERT_EQ(dir.run({"import", "VENDORS", "-"}, "CODE,NAME\nOLD1,Old\n").exitCode, 0);
  auto r = dir.run({"import", "VENDORS", "-"}, vendorsCsv(3000));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Imported 3000 records"), std::string::npos) << r.out;
  EXPECT_TRUE(sound(dir)) << dir.run({"check"}).out;
  auto byName = dir.run({"export", "VENDORS", "--key", "VNAME_KEY"});
  EXPECT_EQ(std::count(byName.out.begin(), byName.out.end(), '\n'), 3002);
  EXPECT_NE(byName.out.find("\nOLD1,Old,"), std::string::npos);
  // And a few more into the large file: record by record, keys kept meanwhile.
  auto more = dir.run({"import", "VENDORS", "-"}, "CODE,NAME\nNEW1,New\nV00007,Again\n");
  EXPECT_EQ(more.exitCode, 1);
  EXPECT_NE(more.err.find("line 3, field CODE: \"V00007\" is already in VENDORS"), std::string::npos) << more.err;
}

// A large import refused: the first line that is wrong is named, whether it broke
// a unique key (found only when the keys are built) or has a bad value.
struct BulkRefusal {
  const char* name;
  std::map<int, std::string> lines;
  const char* says;
};

class BulkRefused : public ::testing::TestWithParam<BulkRefusal> {};

TEST_P(BulkRefused, NamesTheFirstWrongLineAndLeavesTheFileAsItWas) {
  const BulkRefusal& c = GetParam();
  TempDir dir;
  ASSERT_EQ(dir.run({"init"}).exitCode, 0);
  ASSERT_EQ(dir.run({"import", "VENDORS", "-"}, "CODE,NAME\nOLD1,Old\n").exitCode, 0);
  const std::string before = dir.run({"export", "VENDORS"}).out;
  auto r = dir.run({"import", "VENDORS", "-"}, vendorsCsv(3000, c.lines));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("VENDORS is unchanged"), std::string::npos) << r.err;
  EXPECT_EQ(dir.run({"export", "VENDORS"}).out, before);
  EXPECT_TRUE(sound(dir)) << dir.run({"check"}).out;
}

const BulkRefusal kBulkRefusals[] = {
    {"repeat_of_a_loaded_code", {{2500, "V00009,Twice"}},
     "line 2500, field CODE: \"V00009\" is already in VENDORS (key VEND_KEY is unique)"},
    {"repeat_of_the_stored_code", {{2900, "OLD1,Twice"}}, "line 2900, field CODE: \"OLD1\" is already in VENDORS"},
    {"repeat_before_a_bad_value", {{2500, "V00009,Twice"}, {2900, "TOOLONGCODE,x"}}, "line 2500, field CODE"},
    {"bad_value_before_a_repeat", {{1500, "TOOLONGCODE,x"}, {2500, "V00009,Twice"}}, "line 1500, field CODE"},
    {"repeat_before_a_broken_line", {{2500, "V00009,Twice"}, {2900, "V1"}}, "line 2500, field CODE"},
};
INSTANTIATE_TEST_SUITE_P(Cases, BulkRefused, ::testing::ValuesIn(kBulkRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Invoices: a vendor's invoice number on file or twice in the CSV is refused
// with both order numbers, unless allowed.
struct InvoiceCase {
  const char* name;
  std::string csv;
  bool allow;
  const char* says;   // empty: imported
};

class DuplicateInvoices : public ::testing::TestWithParam<InvoiceCase> {};

TEST_P(DuplicateInvoices, AreRefusedWithBothOrdersUnlessAllowed) {
  const InvoiceCase& c = GetParam();
  TempDir dir;
  ASSERT_EQ(dir.run({"init"}).exitCode, 0);
  ASSERT_EQ(dir.run({"import", "ORDERAP", "-"}, "ORDER,CUS_CODE,INVOICENUM\n5,ACME,700\n").exitCode, 0);
  const std::string before = dir.run({"export", "ORDERAP"}).out;
  std::vector<std::string> args{"import", "ORDERAP", "-"};
  if (c.allow) args.push_back("--allow-duplicate-invoices");
  auto r = dir.run(args, c.csv);
  if (std::string(c.says).empty()) {
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return;
  }
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--allow-duplicate-invoices"), std::string::npos) << r.err;
  EXPECT_EQ(dir.run({"export", "ORDERAP"}).out, before);
}

// Line L is order 100 + L - 2, invoice 9000 + L - 2, unless `lines` has it.
std::string manyInvoices(int rows, const std::map<int, std::string>& lines) {
  std::string csv = "ORDER,CUS_CODE,INVOICENUM\n";
  for (int i = 0; i < rows; ++i) {
    auto it = lines.find(i + 2);
    csv += it != lines.end() ? it->second + "\n" : std::to_string(100 + i) + ",BULK," + std::to_string(9000 + i) + "\n";
  }
  return csv;
}

const InvoiceCase kInvoiceCases[] = {
    {"on_file", "ORDER,CUS_CODE,INVOICENUM\n6,BETA,700\n7,ACME,700\n", false,
     "line 3, fields CUS_CODE, INVOICENUM: vendor \"ACME\" invoice 700 is already on file (order 5); this is order 7"},
    {"twice_in_the_csv", "ORDER,CUS_CODE,INVOICENUM\n6,BETA,1\n7,ACME,2\n8,BETA,1\n", false,
     "line 4, fields CUS_CODE, INVOICENUM: vendor \"BETA\" invoice 1 is also on line 2 (order 6); this is order 8"},
    {"before_a_bad_value", "ORDER,CUS_CODE,INVOICENUM\n6,BETA,1\n8,BETA,1\n9,BETA,x\n", false, "line 3, fields"},
    {"in_a_bulk_load", manyInvoices(2000, {{1800, "7,BULK,9003"}}), false,
     "line 1800, fields CUS_CODE, INVOICENUM: vendor \"BULK\" invoice 9003 is also on line 5 (order 103); this is order 7"},
    // The unique order key breaks when the keys are built; the invoice key is
    // built all the same and names the earlier line.
    {"in_a_bulk_load_before_a_repeated_order", manyInvoices(2000, {{1000, "7,BULK,9003"}, {1800, "105,BULK,1"}}),
     false, "line 1000, fields CUS_CODE, INVOICENUM: vendor \"BULK\" invoice 9003 is also on line 5 (order 103)"},
    {"allowed", "ORDER,CUS_CODE,INVOICENUM\n6,BETA,1\n7,ACME,700\n8,BETA,1\n", true, ""},
    {"other_vendor_or_no_number", "ORDER,CUS_CODE,INVOICENUM\n6,BETA,700\n7,ACME,0\n8,ACME,0\n9,,700\n", false, ""},
};
INSTANTIATE_TEST_SUITE_P(Cases, DuplicateInvoices, ::testing::ValuesIn(kInvoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DuplicateInvoices, CheckListsThoseStoredAndStaysSound) {
  TempDir dir;
  ASSERT_EQ(dir.run({"init"}).exitCode, 0);
  ASSERT_EQ(dir.run({"import", "ORDERAP", "-", "--allow-duplicate-invoices"}, checkcases::kDuplicateInvoicesCsv)
                .exitCode,
            0);
  auto r = dir.run({"check"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find(std::string("ORDERAP  MENU/DATA/ORDERAP.DAT: 8 records, ok\n") +
                       checkcases::kDuplicateInvoicesListed + "PAYMENTP "),
            std::string::npos)
      << r.out;
}

TEST(Import, ARefusedImportLeavesNoFileItCreated) {
  TempDir dir;
  auto r = dir.run({"import", "USER_", "-"}, "SEQNO,LNAME\n1,Smith\n2,Jones\nx,Brown\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("line 4, field SEQNO"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("USER_ was not created"), std::string::npos) << r.err;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    ADD_FAILURE() << "left behind: " << entry.path().filename();
}

// A disk that fills up during an import: the message says so.
TEST(Import, AFullDiskIsNamed) {
  TempDir dir;
  const fs::path small = dir.path() / "small";
  fs::create_directories(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=300k") != 0)
    GTEST_SKIP() << "cannot mount a small file system here (needs root): " << std::strerror(errno);
  const fs::path company = small / "co";
  auto init = TempDir::runIn(dir.path(), {"init", "--root", company.string()}, "");
  auto r = TempDir::runIn(dir.path(), {"import", "VENDORS", "-", "--root", company.string()}, vendorsCsv(5000));
  umount(small.c_str());
  ASSERT_EQ(init.exitCode, 0) << init.err;
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("the disk is full"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("VENDORS is unchanged"), std::string::npos) << r.err;
}

// A demo killed during its loads leaves every file either as it was or complete,
// and a second demo there says how to start afresh.
TEST(Demo, KilledPartWayLeavesSoundFilesAndAClearRefusal) {
  TempDir dir;
  const std::string tool = std::string(ZEPH_BUILD_DIR) + "/zeph-data";
  const std::string root = dir.path().string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    execl(tool.c_str(), tool.c_str(), "demo", "--root", root.c_str(), "--vendors", "2000", "--invoices",
          "400000", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Until the invoices are being loaded (their write log is there), then a kill.
  // The log may come and go between two looks: sizes are taken without throwing.
  const fs::path wal = dir.path() / "MENU/DATA/ORDERAP.DAT-wal";
  auto walSize = [&] {
    std::error_code ec;
    const auto n = fs::file_size(wal, ec);
    return ec ? std::uintmax_t{0} : n;
  };
  for (int i = 0; i < 2000 && walSize() <= (1 << 20); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the demo ended before it was killed";
  auto check = dir.run({"check"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  EXPECT_NE(check.out.find("ORDERAP  MENU/DATA/ORDERAP.DAT: 0 records, ok"), std::string::npos) << check.out;

  auto again = dir.run({"demo"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("already holds a company, or one half made"), std::string::npos) << again.err;
  EXPECT_NE(again.err.find("remove " + (dir.path() / "MENU").string() + " to start afresh"), std::string::npos)
      << again.err;
}

}  // namespace
