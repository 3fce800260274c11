// The printer chooser, its port question, the printer table and the printer
// form as the user meets them: found by the whole name, the port asked once
// and stored, Esc and RejectKey on the question leading to the table (where
// they give up) instead of back to the question, "None" printing on PRN, a
// port another station holds used without being stored, long stored codes
// kept through an edit, and prepared codes never saved.
#include <gtest/gtest.h>

#include <string>

#include "printing/printer_screens.h"
#include "runtime/cp437.h"
#include "runtime/expr.h"
#include "runtime/help.h"
#include "runtime/keys.h"
#include "support/holding_station.h"
#include "printer_fixture.h"

namespace {

namespace key = rt::key;
constexpr int kReject = 279, kAccept = 280;
const std::string kThirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";

std::string trimmed(std::string s) {
  s = rt::clip(s);
  return s.substr(std::min(s.size(), s.find_first_not_of(' ')));
}

// Screen positions of the port question's and the table's window positions.
int PR(int r) { return printing::kPortRow + r - 1; }
int PC(int c) { return printing::kPortCol + c - 1; }
int TR(int r) { return printing::kTableRow + r - 1; }
int TC(int c) { return printing::kTableCol + c - 1; }

class PrinterScreens : public PrinterTest {
 protected:
  uint8_t choose(std::string name, std::string* port = nullptr) {
    uint8_t r = 9;
    name_ = std::move(name);
    runProcedure([&] { r = GETPRNCTL_(&name_, port); });
    return r;
  }
  std::string name_;
};

// ---------------------------------------------------------------- GETPRNCTL_

TEST_F(PrinterScreens, APrinterOnFileWithAPortIsChosenAtOnceAndItsPortNamesTheDevice) {
  const std::string a30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  addPrinter({"LASER", "LPT2"});
  addPrinter({"OLD DOT MATRIX", "None"});
  addPrinter({a30 + "XY", "LPT1"});
  addPrinter({a30 + "XZ", "LPT3"});
  const struct {
    std::string name, device;
  } cases[] = {{"LASER", "LPT2"}, {"OLD DOT MATRIX", "PRN"}, {a30 + "XZ", "LPT3"}, {a30 + "XY", "LPT1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keys({kReject});   // would leave a screen that opened: none must
    std::string port = "?";
    EXPECT_EQ(choose(c.name, &port), 1);
    EXPECT_TRUE(keysLeft()) << "no table, no question";
    EXPECT_EQ(port, c.device);
    EXPECT_EQ(Rpt.PrinterPort, c.device);
    EXPECT_EQ(Rpt.PrinterName, c.name);
    EXPECT_EQ(name_, c.name);
    EXPECT_EQ(PC_.NAME.clip(), c.name);
    EXPECT_EQ(Rpt.PrnCtlOpen, 0) << "closed again";
  }
}

TEST_F(PrinterScreens, ABlankPortIsAskedOnceAndStoredWithTheCodesAsTheyWere) {
  addPrinter({"LASER", "", {{6, "\x1b" "E"}, {12, kThirty}}});
  Mem.Action = 3;
  keys({0, key::Right, key::Enter});
  std::string port;
  EXPECT_EQ(choose("LASER", &port), 1);
  ASSERT_EQ(snaps().size(), 1u);
  const Snapshot& s = snap(0);
  EXPECT_EQ(s.at(PR(1), PC(4), 31), " What port is this printer on? ") << s.text;
  EXPECT_EQ(s.at(PR(2), PC(3), 32), rt::center("LASER", 32));
  EXPECT_EQ(s.at(PR(4), PC(12), 4), "LPT1");
  EXPECT_EQ(s.at(PR(4), PC(18), 4), "LPT2");
  EXPECT_EQ(s.at(PR(4), PC(24), 4), "LPT3");
  EXPECT_EQ(s.at(PR(1), PC(1), 1), "╔");
  EXPECT_EQ(s.at(PR(7), PC(39), 1), "╝");
  EXPECT_EQ(port, "LPT2");
  EXPECT_EQ(Mem.Action, 3) << "as on entry";
  EXPECT_EQ(storedPort("LASER"), "LPT2");
  EXPECT_EQ(storedCode("LASER", 6), padded("\x1b" "E"));
  EXPECT_EQ(storedCode("LASER", 12), kThirty);

  keys({kReject});
  EXPECT_EQ(choose("LASER", &port), 1);
  EXPECT_TRUE(keysLeft()) << "not asked again";
  EXPECT_EQ(port, "LPT2");
}

// Going back from the question used to show the question again for a printer
// found by name: the user could not leave. Now it opens the table, where
// RejectKey gives up; Enter there picks a printer (and its question again).
TEST_F(PrinterScreens, EscOrRejectKeyOnThePortQuestionOpensThePrinterTableWhereRejectGivesUp) {
  addPrinter({"LASER", ""});
  addPrinter({"MATRIX", "LPT3"});
  for (int back : {int(key::Esc), kReject}) {
    SCOPED_TRACE(back);
    const size_t first = snaps().size();
    keys({0, back, 0, kReject});
    std::string port = "?";
    EXPECT_EQ(choose("LASER", &port), 0);
    EXPECT_FALSE(keysLeft());
    ASSERT_EQ(snaps().size(), first + 2);
    EXPECT_NE(snap(first).text.find("What port is this printer on?"), std::string::npos);
    EXPECT_EQ(snap(first + 1).at(TR(2), TC(21), 8), "Printers") << snap(first + 1).text;
    EXPECT_EQ(snap(first + 1).text.find("What port"), std::string::npos);
    EXPECT_EQ(port, "?");
    EXPECT_EQ(storedPort("LASER"), "");
  }
  // From the table another printer: chosen, with its own port.
  keys({key::Esc, key::Down, key::Enter});
  std::string port;
  EXPECT_EQ(choose("LASER", &port), 1);
  EXPECT_EQ(name_, "MATRIX");
  EXPECT_EQ(port, "LPT3");
}

TEST_F(PrinterScreens, AnUnknownNameOpensTheTableInNameOrderWhereEnterChooses) {
  addPrinter({"MATRIX", "LPT3"});
  addPrinter({"LASER", "None"});
  keys({0, key::Down, key::Enter});
  std::string port;
  EXPECT_EQ(choose("INKJET", &port), 1);
  ASSERT_EQ(snaps().size(), 1u);
  const Snapshot& s = snap(0);
  EXPECT_EQ(s.at(TR(1), TC(1), 1), "╔") << s.text;
  EXPECT_EQ(s.at(TR(17), TC(49), 1), "╝");
  EXPECT_EQ(s.at(TR(2), TC(21), 8), "Printers");
  EXPECT_EQ(s.at(TR(3), TC(1), 1), "╟");
  EXPECT_EQ(s.at(TR(15), TC(2), 1), "─");
  EXPECT_EQ(s.at(TR(4), TC(6), 32), padded("LASER", 32));
  EXPECT_EQ(s.at(TR(4), TC(39), 4), "None");
  EXPECT_EQ(s.at(TR(5), TC(6), 6), "MATRIX");
  EXPECT_EQ(s.at(TR(5), TC(39), 4), "LPT3");
  EXPECT_EQ(name_, "MATRIX");
  EXPECT_EQ(port, "LPT3");
}

TEST_F(PrinterScreens, AnEmptyTableOffersToAddAPrinterAndNoGivesUp) {
  keys({0, 'N'});
  EXPECT_EQ(choose("LASER"), 0);
  ASSERT_FALSE(snaps().empty());
  EXPECT_NE(snap(0).text.find("This Table is empty.  Do you wish to add a record?"), std::string::npos)
      << snap(0).text;
  EXPECT_EQ(printers(), 0);
}

TEST_F(PrinterScreens, APortAnotherStationHoldsPastTheWaitIsUsedForTheReportAndNotStored) {
  sSingleMulti = "M";
  addPrinter({"LASER", ""});
  printing::setPortHoldWait(0.3);
  HoldingStation station({&data::prnCtlDef(), PrnCtlRecord::NAMEKEY, [](rt::Record& r) { r.setString(0, "LASER"); }},
                         900);
  ASSERT_TRUE(station.held());
  keys({key::Right, key::Right, key::Enter, 0, key::Enter});
  std::string port;
  EXPECT_EQ(choose("LASER", &port), 1);
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_NE(snap(0).text.find("Printer in use at another station: port LPT3 not stored"), std::string::npos)
      << snap(0).text;
  EXPECT_EQ(port, "LPT3");
  EXPECT_EQ(storedPort("LASER"), "");
}

// ---------------------------------------------------------------- UPDPRNCTL__

TEST_F(PrinterScreens, TheFormShowsItsLayoutAndTwentyCharactersOfALongerCodeMarked) {
  addPrinter({"LASER", "LPT1", {{6, "\x1b" "E"}, {12, kThirty}}});
  readIntoBuffer("LASER");
  Mem.Action = 2;
  keys({0, kReject});
  runProcedure(UPDPRNCTL__);
  ASSERT_EQ(snaps().size(), 1u);
  const Snapshot& s = snap(0);
  const struct {
    int row, col;
    std::string text;
  } texts[] = {{1, 37, " Printer "},       {4, 4, "Printer Name"},  {4, 16, "│"},
               {4, 17, "LASER"},           {5, 4, "Port"},          {5, 23, "LPT1"},
               {5, 28, "LPT2"},            {5, 33, "LPT3"},         {5, 38, "None"},
               {8, 4, "Chars"},            {8, 14, "10"},           {10, 8, "Inch"},
               {13, 5, "Per Inch"},        {15, 4, "Bold"},         {15, 14, "On"},
               {15, 17, "←E"},             {15, 41, "Off"},         {17, 4, "Underline"},
               {20, 4, "Custom"},          {20, 17, kThirty.substr(0, 20) + "»"},
               {23, 43, "8"},              {7, 54, "Important!"},   {6, 39, "┌"},
               {8, 41, "Printer control codes must be char-"},      {11, 16, "│"},
               {18, 16, "│"}};
  for (const auto& t : texts)
    EXPECT_EQ(s.at(t.row, t.col, static_cast<int>(rt::cp437::fromUtf8(t.text).size())), t.text)
        << t.row << "," << t.col << "\n" << s.text;
  EXPECT_EQ(s.at(15, 37, 1), " ") << "a short code has no mark";
  closeBuffer();
}

// Other fields edited, and F10's run through every field: the code longer than
// the field is kept whole; a code whose shown part is changed becomes the typed one.
TEST_F(PrinterScreens, ALongerStoredCodeSurvivesAnEditOfOtherFieldsAndIsReplacedWhenRetyped) {
  addPrinter({"LASER", "LPT1", {{12, kThirty}, {13, kThirty}}});
  readIntoBuffer("LASER");
  Mem.Action = 2;
  std::vector<int> script = {'X'};
  for (int i = 0; i < 14; ++i) script.push_back(key::Enter);   // to Custom 2 (code 13)
  for (int k : {int('N'), int('E'), int('W'), int(key::CtrlEnd), kAccept}) script.push_back(k);
  for (int k : script) keys({k});
  runProcedure(UPDPRNCTL__);
  EXPECT_EQ(Mem.Action, 0);
  closeBuffer();
  EXPECT_EQ(storedPort("XASER"), "LPT1");
  EXPECT_EQ(storedCode("XASER", 12), kThirty);
  EXPECT_EQ(storedCode("XASER", 13), padded("NEW"));
}

TEST_F(PrinterScreens, APreparedBufferIsNeverSavedTheFormSaysWhichCode) {
  addPrinter({"LASER", "LPT1", {{6, "\x1b" "E"}}});
  readIntoBuffer("LASER");
  INITPC_VIEW_();
  Mem.Action = 1;   // a copy of the prepared buffer
  keys({'C', 'O', 'P', 'Y', key::CtrlEnd, kAccept, 0, kReject, 'N'});
  runProcedure(UPDPRNCTL__);
  closeBuffer();
  ASSERT_EQ(snaps().size(), 1u);
  const Snapshot& s = snap(0);
  EXPECT_EQ(trimmed(s.row(25)), "10 Chars Per Inch holds report output, not a code: type the code again") << s.text;
  EXPECT_EQ(s.cursorRow, 8);
  EXPECT_EQ(s.cursorCol, 17);
  EXPECT_EQ(printers(), 1);
  EXPECT_EQ(storedField("COPY", 0, 4), "(none)");
}

TEST(PrinterHelp, TheShippedHelpFileHasATopicForEveryPrinterAndDestinationScreenAndField) {
  rt::HelpFile help;
  ASSERT_TRUE(help.load(std::string(ZEPH_SOURCE_DIR) + "/help/HELP.HLP"));
  EXPECT_TRUE(help.duplicates().empty());
  std::vector<std::string> ids = {"PRNTBL", "PRNUP", "PRNPORT", "GETDEV"};
  for (int i = 1; i <= 21; ++i) ids.push_back("PRN" + std::to_string(i));
  for (int i = 1; i <= 4; ++i) ids.push_back("GETDEV" + std::to_string(i));
  for (const std::string& id : ids) {
    const rt::HelpTopic* t = help.find(id);
    ASSERT_NE(t, nullptr) << id;
    EXPECT_FALSE(t->lines.empty()) << id;
    for (const std::string& line : t->lines) EXPECT_LE(line.size(), 76u) << id << ": " << line;
  }
}

}  // namespace
