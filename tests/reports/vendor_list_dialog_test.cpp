// The road to the vendor list and labels: the tagged-print dialog (CUSTLISTF),
// its answer kept in Mem.TagOnly, the report choices menu (REPORT) it calls,
// and the reports run from there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reports/vendor_reports.h"
#include "runtime/accept.h"
#include "runtime/help.h"
#include "runtime/keys.h"
#include "screens/menu.h"
#include "services/globals.h"
#include "services/procedures.h"
#include "vendor_list_fixture.h"

namespace vendor_reports_test {
namespace {

namespace key = rt::key;
constexpr int kReject = 279;
constexpr int kAccept = 280;

// The dialog's window (6 x 40) and the menu's (12 x 25), both centred.
const int kDialogTop = screens::menuTop(6), kDialogLeft = screens::menuLeft(40);
const int kMenuTop = screens::menuTop(12), kMenuLeft = screens::menuLeft(25);

class PrintDialog : public VendorReportTest {
 protected:
  void SetUp() override {
    VendorReportTest::SetUp();
    zeph::overrideProcedure("CUSTLIST", reports::CUSTLIST);
    zeph::overrideProcedure("LABEL", reports::LABEL);
    pointers = add({{.code = "ACME", .name = "Acme Supply", .city = "Boston", .state = "MA", .zip = 21340000},
                    {.code = "BEST", .name = "Best Parts"}});
  }
  void TearDown() override {
    zeph::overrideProcedure("CUSTLIST", nullptr);
    zeph::overrideProcedure("LABEL", nullptr);
    VendorReportTest::TearDown();
  }
  void run() {
    Mem.Action = 0;   // as the vendor print module calls it
    runProcedure(reports::CUSTLISTF);
  }
  static std::string dialogRow(const Snapshot& s) { return s.at(kDialogTop + 2, kDialogLeft, 40); }
  static bool menuShown(const Snapshot& s) {
    return s.at(kMenuTop + 1, kMenuLeft + 5, 14) == "Report Choices";
  }
  std::vector<int32_t> pointers;
};

// The question, then "N": the menu opens over the dialog; "V" prints the list
// of every vendor and the menu stays; "M" prints the labels; Esc leaves the
// menu, and the dialog closes with it.
TEST_F(PrintDialog, TheAnswerLeadsToTheMenuAndItsReports) {
  std::vector<std::string> outputs;
  keys({0, 'N', 0, 'V', 0});
  atNextIdle([] {});
  atNextIdle([] {});
  atNextIdle([&] { outputs.push_back(output()); });
  keys({'M', 0});
  atNextIdle([&] { outputs.push_back(output()); });
  keys({kReject});
  run();
  ASSERT_EQ(snaps().size(), 4u);
  EXPECT_EQ(dialogRow(snap(0)), "\u2551  Print Tagged Items Only?   (Y/N)    \u2551");
  EXPECT_FALSE(menuShown(snap(0)));
  EXPECT_TRUE(menuShown(snap(1))) << snap(1).text;
  EXPECT_EQ(snap(1).at(kMenuTop + 4, kMenuLeft + 6, 11), "Vendor List");
  EXPECT_EQ(snap(1).at(kMenuTop + 6, kMenuLeft + 5, 14), "Mailing Labels");
  EXPECT_TRUE(menuShown(snap(2)));   // back on the menu after the list
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_NE(outputs[0].find("Acme Supply"), std::string::npos);
  EXPECT_NE(outputs[0].find("Best Parts"), std::string::npos);
  EXPECT_NE(outputs[0].find("V  e  n  d  o  r"), std::string::npos);
  EXPECT_NE(outputs[1].find("Boston, MA  02134"), std::string::npos);
  EXPECT_NE(outputs[1].find("Best Parts"), std::string::npos);
  EXPECT_EQ(g_seen.dialogs, 2);
  EXPECT_EQ(Mem.TagOnly, "N");
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_FALSE(keysLeft());
  EXPECT_EQ(rt::screen().openWindowCount(), 0);
}

// "Y" prints the tagged vendors only, and is kept: the dialog opens on it
// the next time.
TEST_F(PrintDialog, TheAnswerIsKeptAndTaggedOnlyPrintsTheTags) {
  tag(1, pointers[1]);
  keys({'Y', 'V', 0, kReject});
  run();
  EXPECT_EQ(Mem.TagOnly, "Y");
  EXPECT_EQ(output().find("Acme Supply"), std::string::npos);
  EXPECT_NE(output().find("Best Parts"), std::string::npos);

  keys({0, kReject});
  run();
  ASSERT_EQ(snaps().size(), 2u);
  EXPECT_EQ(snap(1).cell(kDialogTop + 2, kDialogLeft + 31).attr, 0x70) << "the bar on Y";
  EXPECT_EQ(Mem.TagOnly, "Y");
}

// The bar opens on the answer kept ("N" here), and AcceptKey takes the answer
// under it and goes on to the menu.
TEST_F(PrintDialog, AcceptKeyTakesTheAnswerUnderTheBar) {
  Mem.TagOnly = "N";
  keys({0, kAccept, 0, kReject});
  run();
  ASSERT_EQ(snaps().size(), 2u);
  EXPECT_EQ(snap(0).cell(kDialogTop + 2, kDialogLeft + 33).attr, 0x70) << "the bar on N";
  EXPECT_NE(snap(0).cell(kDialogTop + 2, kDialogLeft + 31).attr, 0x70);
  EXPECT_TRUE(menuShown(snap(1)));
  EXPECT_EQ(Mem.TagOnly, "N");
  EXPECT_FALSE(keysLeft());
}

// Esc (field by field) or RejectKey on the question closes the dialog without
// the menu; the answer stays as it was.
TEST_F(PrintDialog, EscOrRejectKeyCloseTheDialog) {
  for (int k : {static_cast<int>(key::Esc), kReject}) {
    SCOPED_TRACE(k);
    keys({k});
    run();
    EXPECT_FALSE(keysLeft());
    EXPECT_TRUE(snaps().empty());
    EXPECT_EQ(Mem.TagOnly, "");
    EXPECT_EQ(g_seen.dialogs, 0);
    EXPECT_EQ(rt::screen().openWindowCount(), 0);
  }
}

// The menu coming back with a request not done (it keeps Mem.Action when
// Menu.ClearAction is off) leaves the dialog open on its question.
TEST_F(PrintDialog, AMenuLeftWithTheRequestOpenReturnsToTheQuestion) {
  Menu.ClearAction = 0;
  keys({'Y', kReject, 0, kReject});
  run();
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_FALSE(menuShown(snap(0)));
  EXPECT_EQ(dialogRow(snap(0)), "\u2551  Print Tagged Items Only?   (Y/N)    \u2551");
  EXPECT_FALSE(keysLeft());
  EXPECT_EQ(rt::screen().openWindowCount(), 0);
}

// F1 on the dialog and on the menu: their topics, on file in the shipped help.
TEST_F(PrintDialog, TheDialogAndTheMenuNameHelpTopicsOnFile) {
  std::vector<std::string> ids;
  rt::setHelpHook([&ids](const std::string& id) { ids.push_back(id); });
  keys({key::F(1), 'N', key::F(1), kReject});
  run();
  rt::setHelpHook({});
  EXPECT_EQ(ids, (std::vector<std::string>{"TAGONLY", "VENREPOR"}));
  rt::HelpFile help;
  ASSERT_TRUE(help.load(std::string(ZEPH_SOURCE_DIR) + "/help/HELP.HLP"));
  EXPECT_TRUE(help.duplicates().empty());
  for (const std::string& id : ids) {
    const rt::HelpTopic* t = help.find(id);
    ASSERT_NE(t, nullptr) << id;
    for (const std::string& line : t->lines) EXPECT_LE(line.size(), 76u) << id << ": " << line;
  }
}

}  // namespace
}  // namespace vendor_reports_test
