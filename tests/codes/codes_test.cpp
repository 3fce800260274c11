// The code tables and their forms as the user sees them: their screens at the
// places of their layouts, six codes a page, the 2-character locators (capitals
// only where the codes are stored in capitals), the lookups, F5, the rules of
// the forms (the duplicate code, the tax rate of 0, the prompt, codes stored as
// typed) and their help ids.
#include "codes/codes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/open_files.h"
#include "data/records.h"
#include "runtime/accept.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/help.h"
#include "runtime/keys.h"
#include "runtime/picture.h"
#include "services/globals.h"
#include "services/procedures.h"
#include "support/screen_data.h"

namespace {

namespace key = rt::key;
constexpr int kReject = 279, kAccept = 280;
constexpr int kBar = 0x70;                          // black on light grey
constexpr int kKeyName = rt::attr(14, 1);           // yellow on blue
constexpr int kPromptAttr = rt::attr(14, 1, true);  // blinking yellow on blue

std::string trimmed(std::string s) {
  s = rt::clip(s);
  return s.substr(std::min(s.size(), s.find_first_not_of(' ')));
}

// One code of any of the three files, as the tests put it in and read it back.
struct Code {
  std::string code, text;   // the code and its description
  double number = 0;        // the tax rate or the due days (unused for shipping)
};

enum class Kind { Tax, Terms, Ship };

// What a test needs to know of each table and its form.
struct Screens {
  Kind kind;
  const char* name;
  void (*table)();
  void (*form)();
  int tableCol, formCol;
};

const Screens kTax{Kind::Tax, "TAXTBLE", codes::TAXTBLE, codes::TAXFORM, codes::kTaxTableCol, codes::kTaxFormCol};
const Screens kTerms{Kind::Terms, "TERMS", codes::TERMS, codes::TERMSUPD, codes::kTermsTableCol,
                     codes::kTermsFormCol};
const Screens kShip{Kind::Ship, "SHIP", codes::SHIP, codes::SV_FORM, codes::kShipTableCol, codes::kShipFormCol};
const Screens* const kAll[] = {&kTax, &kTerms, &kShip};

// A window position of a table or a form as a screen position.
int WR(int row) { return codes::kTableRow + row - 1; }
int WC(int windowCol, int col) { return windowCol + col - 1; }

class CodeScreens : public ScreenDataTest {
 protected:
  void TearDown() override {
    for (const char* p : {"PRINTTA", "PRINTPT", "PRINTSV"}) zeph::overrideProcedure(p, nullptr);
    rt::setHelpHook({});
    ScreenDataTest::TearDown();
  }

  template <class Rec, class Fill>
  static void put(const rt::FileDef& def, Fill fill) {
    Rec rec;
    rt::RecordFile f(def, rec);
    f.open(rt::OpenMode::Shared);
    rec.clear();
    fill(rec);
    f.add();
    EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
    rt::clearError();
    f.close();
  }

  static void add(Kind k, const Code& c) {
    switch (k) {
      case Kind::Tax:
        put<TaxcodeRecord>(data::taxcodeDef(), [&](TaxcodeRecord& r) {
          r.TAXCODE = c.code;
          r.DESCRIP = c.text;
          r.PERCENT = c.number;
        });
        break;
      case Kind::Terms:
        put<NetcodeRecord>(data::netcodeDef(), [&](NetcodeRecord& r) {
          r.CODE = c.code;
          r.TERMS = c.text;
          r.DAYS = static_cast<int64_t>(c.number);
        });
        break;
      case Kind::Ship:
        put<ShipRecord>(data::shipDef(), [&](ShipRecord& r) {
          r.CODE = c.code;
          r.SHIPPER = c.text;
        });
        break;
    }
  }
  static void addMany(Kind k, const std::vector<std::string>& codes) {
    for (const std::string& c : codes) add(k, {c, "Desc " + c, 1});
  }

  // Every code of a file in key order, as stored ("code|text|number").
  static std::vector<std::string> stored(Kind k) {
    std::vector<std::string> out;
    const auto scan = [&out](auto& rec, const rt::FileDef& def, auto line) {
      rt::RecordFile f(def, rec);
      f.open(rt::OpenMode::Shared);
      f.set(0);
      for (f.next(); rt::errorCode() == 0; f.next()) out.push_back(line(rec));
      rt::clearError();
      f.close();
    };
    if (k == Kind::Tax) {
      TaxcodeRecord r;
      scan(r, data::taxcodeDef(), [](TaxcodeRecord& x) {
        return x.TAXCODE.get() + "|" + rt::clip(x.DESCRIP.get()) + "|" + rt::formatPicture(x.PERCENT.get(), "@n6.4");
      });
    } else if (k == Kind::Terms) {
      NetcodeRecord r;
      scan(r, data::netcodeDef(), [](NetcodeRecord& x) {
        return x.CODE.get() + "|" + rt::clip(x.TERMS.get()) + "|" + std::to_string(x.DAYS.get());
      });
    } else {
      ShipRecord r;
      scan(r, data::shipDef(), [](ShipRecord& x) { return x.CODE.get() + "|" + rt::clip(x.SHIPPER.get()); });
    }
    return out;
  }

  // Opens the code's file as the caller of a form would, with the code read
  // into the buffer (for a change, delete or view); a blank code: an add.
  static void readForForm(Kind k, const std::string& code) {
    rt::RecordFile& f = k == Kind::Tax ? TAXCODE : k == Kind::Terms ? NETCODE : ::SHIP;
    uint8_t& flag = k == Kind::Tax ? Mem.TaxOpen : k == Kind::Terms ? Mem.NetOpen : Mem.ShipOpen;
    f.open(rt::OpenMode::Shared);
    flag = 1;
    f.buffer().clear();
    if (code.empty()) return;
    if (k == Kind::Tax) TAX.TAXCODE = code;
    if (k == Kind::Terms) NET.CODE = code;
    if (k == Kind::Ship) SHI.CODE = code;
    f.get(0);
    ASSERT_EQ(rt::errorCode(), 0) << code;
  }

  static std::string list(const Snapshot& s, const Screens& t) {
    std::string out;
    for (int line = 1; line <= 6; ++line) out += s.at(WR(6 + line), WC(t.tableCol, 8), 2) + ",";
    return out;
  }
  static int bar(const Snapshot& s, const Screens& t) {
    for (int line = 1; line <= 6; ++line)
      if (s.cell(WR(6 + line), WC(t.tableCol, 7)).attr == kBar) return line;
    return 0;
  }
  static std::string formMessage(const Snapshot& s, const Screens& t) {
    return trimmed(s.at(WR(4), WC(t.formCol, 14), 30));
  }
};

// ---------------------------------------------------------------- the tables

struct TableLayout {
  const Screens* t;
  std::string title;
  int titleCol;
  std::string locatorLabel;
  int locatorCol;
  std::vector<std::pair<int, std::string>> row6;   // headings on row 6
  std::vector<std::pair<int, std::string>> row8;   // the first code's details on row 8
  std::string print;                               // the legend on row 12, from column 14
};

TEST_F(CodeScreens, EachTableShowsItsLayoutSixCodesAndTheMarks) {
  const TableLayout layouts[] = {
      {&kTax, "[Tax Code Table]", 21, "Tax Code Locator:", 23, {{13, "[Tax Code Description]"}, {41, "[Rate]"}},
       {{14, "Desc A1                  "}, {42, "1.0000"}}, "F5 - Print Codes"},
      {&kTerms, "Payment Terms Table", 19, "Terms Code Locator:", 25, {{16, "[Terms Description]"}, {44, "[Days]"}},
       {{17, "Desc A1             "}, {45, "  1"}}, "F5 Print Codes"},
      {&kShip, "[Ship Via Table]", 21, "Ship Code Locator:", 24, {{16, "[Ship Via Description]"}},
       {{17, "Desc A1                       "}}, "F5 - Print Codes"},
  };
  for (const TableLayout& l : layouts) {
    SCOPED_TRACE(l.t->name);
    TearDown();
    SetUp();
    addMany(l.t->kind, {"A1", "A2", "A3", "A4", "A5", "A6", "A7"});
    keys({0, kReject});
    runProcedure(l.t->table);
    ASSERT_EQ(snaps().size(), 1u);
    const Snapshot& s = snap(0);
    const int c0 = l.t->tableCol;
    EXPECT_EQ(s.at(WR(1), c0, 1), "╔") << s.text;   // the window at row 6 of its column
    EXPECT_EQ(s.at(WR(16), WC(c0, 56), 1), "╝");
    EXPECT_EQ(s.at(WR(1), WC(c0, l.titleCol), static_cast<int>(l.title.size())), l.title);
    EXPECT_EQ(s.at(WR(3), WC(c0, 5), static_cast<int>(l.locatorLabel.size())), l.locatorLabel);
    EXPECT_EQ(s.at(WR(5), WC(c0, 7), 4), "Code");
    for (const auto& [col, text] : l.row6) EXPECT_EQ(s.at(WR(6), WC(c0, col), static_cast<int>(text.size())), text);
    for (const auto& [col, text] : l.row8) EXPECT_EQ(s.at(WR(8), WC(c0, col), static_cast<int>(text.size())), text);
    EXPECT_EQ(list(s, *l.t), "A1,A2,A3,A4,A5,A6,");
    EXPECT_EQ(bar(s, *l.t), 1);
    for (int col = 7; col <= 10; ++col) EXPECT_EQ(s.cell(WR(7), WC(c0, col)).attr, kBar) << col;
    EXPECT_NE(s.cell(WR(7), WC(c0, 11)).attr, kBar);
    for (int col : {6, 11}) {
      EXPECT_EQ(s.at(WR(7), WC(c0, col), 1), "│") << col;    // nothing above the first code
      EXPECT_EQ(s.at(WR(12), WC(c0, col), 1), "↓") << col;   // A7 below the last line
    }
    EXPECT_EQ(s.at(WR(12), WC(c0, 14), static_cast<int>(l.print.size())), l.print);
    EXPECT_EQ(s.at(WR(14), WC(c0, 4), 45), "^Multiple Adds    Del to Delete    Ins to Add");
    // The key names in the key colour, the rest in the window's.
    for (const auto& [row, col, len] : {std::tuple{12, 14, 2}, {14, 4, 2}, {14, 22, 3}, {14, 39, 3}}) {
      EXPECT_EQ(s.cell(WR(row), WC(c0, col)).attr, kKeyName) << row << "," << col;
      EXPECT_EQ(s.cell(WR(row), WC(c0, col + len - 1)).attr, kKeyName) << row << "," << col;
      EXPECT_NE(s.cell(WR(row), WC(c0, col + len + 1)).attr, kKeyName) << row << "," << col;
    }
    EXPECT_EQ(s.cursorRow, WR(3));   // the locator's cursor
    EXPECT_EQ(s.cursorCol, WC(c0, l.locatorCol));
  }
}

// PgDn and PgUp move by six; the locator takes two characters and no third.
TEST_F(CodeScreens, PagesAreSixCodesAndTheLocatorTakesTwoCharacters) {
  for (const Screens* t : kAll) {
    SCOPED_TRACE(t->name);
    TearDown();
    SetUp();
    addMany(t->kind, {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "B1", "B2", "B3", "B4"});
    keys({key::PgDn, 0, key::PgDn, 0, key::PgUp, 0, 'B', '3', '9', 0, kReject});
    runProcedure(t->table);
    ASSERT_EQ(snaps().size(), 4u);
    EXPECT_EQ(list(snap(0), *t), "A7,A8,A9,B1,B2,B3,");
    EXPECT_EQ(list(snap(1), *t), "A8,A9,B1,B2,B3,B4,") << "the last page is full, the bar on its last code";
    EXPECT_EQ(bar(snap(1), *t), 6);
    EXPECT_EQ(list(snap(2), *t), "A2,A3,A4,A5,A6,A7,") << "PgUp: the six before A8";
    const Snapshot& s = snap(3);
    const std::string locator = s.at(WR(3), WC(t->tableCol, t->kind == Kind::Tax ? 23 : t->kind == Kind::Terms ? 25 : 24), 3);
    EXPECT_EQ(locator, "B3 ") << "a third character is not taken";
    EXPECT_EQ(list(s, *t).substr(bar(s, *t) * 3 - 3, 2), "B3");
  }
}

// Tax codes are stored in capitals: "n" finds NJ. Terms and shipping codes are
// stored as typed: "n" finds n3 (a capitalising locator would find N3).
TEST_F(CodeScreens, OnlyTheTaxLocatorTakesSmallLettersAsCapitals) {
  const struct {
    const Screens* t;
    std::vector<std::string> codes;
    std::string found;
  } cases[] = {
      {&kTax, {"AA", "NJ", "TX"}, "NJ"},
      {&kTerms, {"AA", "N3", "n3", "zz"}, "n3"},
      {&kShip, {"AA", "UP", "up", "zz"}, "up"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t->name);
    TearDown();
    SetUp();
    addMany(c.t->kind, c.codes);
    keys({c.t->kind == Kind::Ship ? 'u' : 'n', 0, kReject});
    runProcedure(c.t->table);
    ASSERT_EQ(snaps().size(), 1u);
    const Snapshot& s = snap(0);
    ASSERT_GT(bar(s, *c.t), 0) << s.text;
    EXPECT_EQ(list(s, *c.t).substr(bar(s, *c.t) * 3 - 3, 2), c.found) << s.text;
  }
}

// The shipper is shown in 30 columns over its 20-character field: padded with
// blanks, nothing read beyond the record.
TEST_F(CodeScreens, TheShipperShowsPaddedInItsThirtyColumns) {
  add(Kind::Ship, {"UP", "ABCDEFGHIJKLMNOPQRST"});
  keys({0, kReject});
  runProcedure(codes::SHIP);
  EXPECT_EQ(snap(0).at(WR(8), WC(kShip.tableCol, 17), 31), "ABCDEFGHIJKLMNOPQRST" + std::string(10, ' ') + " ");
}

// F5 calls the listing with Mem.Action 0 and reads the page again; while the
// build has no listing the status line says so until the next key.
int g_listingAction = -1;
// Listings that change the highlighted code (in the buffer when F5 is pressed),
// as another station might meanwhile: the table must show it afterwards.
void taxListing() { g_listingAction = Mem.Action; TAX.DESCRIP = "CHANGED"; TAXCODE.put(); }
void termsListing() { g_listingAction = Mem.Action; NET.TERMS = "CHANGED"; NETCODE.put(); }
void shipListing() { g_listingAction = Mem.Action; SHI.SHIPPER = "CHANGED"; ::SHIP.put(); }

TEST_F(CodeScreens, F5PrintsTheCodesOrSaysPrintingIsNotAvailableYet) {
  const struct {
    const Screens* t;
    const char* listing;
    void (*proc)();
  } cases[] = {{&kTax, "PRINTTA", taxListing}, {&kTerms, "PRINTPT", termsListing}, {&kShip, "PRINTSV", shipListing}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t->name);
    TearDown();
    SetUp();
    addMany(c.t->kind, {"A1", "A2"});
    keys({key::F(5), 0, key::Down, 0, kReject});
    runProcedure(c.t->table);
    ASSERT_EQ(snaps().size(), 2u);
    EXPECT_EQ(trimmed(snap(0).row(25)), "Printing is not available yet") << snap(0).text;
    EXPECT_EQ(trimmed(snap(1).row(25)), "") << "the next key takes the notice away";
    EXPECT_EQ(bar(snap(1), *c.t), 2);

    zeph::overrideProcedure(c.listing, c.proc);
    g_listingAction = -1;
    Mem.Action = 0;
    keys({key::Down, key::F(5), 0, kReject});
    runProcedure(c.t->table);
    ASSERT_EQ(snaps().size(), 3u);
    EXPECT_EQ(g_listingAction, 0);
    EXPECT_EQ(trimmed(snap(2).row(25)), "");
    EXPECT_NE(snap(2).row(WR(8)).find("CHANGED"), std::string::npos) << snap(2).text;
    EXPECT_EQ(bar(snap(2), *c.t), 2);
    EXPECT_EQ(stored(c.t->kind).at(1).substr(0, 10), "A2|CHANGED");
  }
}

// ---------------------------------------------------------------- the forms

// A rate left at 0 is refused (a beep, the cursor stays, the status line says
// why); F10 pressed on the code or the rate stops on it again, since its run
// types nothing; a 0 typed during the visit passes.
TEST_F(CodeScreens, ATaxRateOfZeroPassesOnlyWhenTyped) {
  readForForm(Kind::Tax, "");
  Mem.Action = 1;
  const int rateRow = WR(6), rateCol = WC(kTax.formCol, 34);
  typeText("tx");
  keys({key::Enter, key::Enter, 0, kAccept, 0, key::Up, kAccept, 0});
  keys({'1', '2', key::Enter, 0, key::Esc});   // 12 does not fit #.####: refused; Esc puts 0.0000 back
  keys({'0', key::Enter});
  typeText("texas");
  keys({kAccept});   // the run passes the rate now, and the prompt, and saves
  const int before = beeps();
  runProcedure(codes::TAXFORM);
  ASSERT_EQ(snaps().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(snap(i).cursorRow, rateRow) << i << snap(i).text;
    EXPECT_EQ(snap(i).cursorCol, i < 3 ? rateCol : rateCol + 2) << i;   // 12 keeps the cursor after it
  }
  EXPECT_NE(snap(0).row(25).find("A rate of 0 must be typed"), std::string::npos) << snap(0).text;
  EXPECT_EQ(snap(3).at(rateRow, rateCol, 6), "12    ");
  EXPECT_EQ(beeps() - before, 4);
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(stored(Kind::Tax), (std::vector<std::string>{"TX|TEXAS|0.0000"}));
}

struct FormLayout {
  const Screens* t;
  Code code;
  int rows;                                       // the window's height
  std::string heading;                            // centred on row 2
  std::vector<std::tuple<int, int, std::string>> texts;   // labels and values (window row, col)
  int promptRow;
};

TEST_F(CodeScreens, EachFormShowsItsLayoutAndItsPrompt) {
  const FormLayout layouts[] = {
      {&kTax, {"NY", "NEW YORK", 0.0825}, 12, "Update Taxcode",
       {{6, 10, "Taxcode:NY"}, {6, 28, "Rate: 0.0825"}, {8, 5, "Description :NEW YORK"}}, 10},
      {&kTerms, {"n3", "NET 30", 30}, 16, "Update Payment Code",
       {{6, 8, "Payment Code : n3"}, {8, 8, "Description  : NET 30"}, {10, 13, "Due Days:  30"}}, 14},
      {&kShip, {"up", "PARCELS"}, 12, "Update Shipping Code",
       {{6, 6, "Shipping Code : up"}, {8, 6, "Description   : PARCELS"}}, 10},
  };
  for (const FormLayout& l : layouts) {
    SCOPED_TRACE(l.t->name);
    TearDown();
    SetUp();
    add(l.t->kind, l.code);
    readForForm(l.t->kind, l.code.code);
    Mem.Action = 4;
    keys({0, key::Enter});
    runProcedure(l.t->form);
    ASSERT_EQ(snaps().size(), 1u);
    const Snapshot& s = snap(0);
    const int c0 = l.t->formCol;
    EXPECT_EQ(s.at(WR(1), c0, 1), "╔") << s.text;
    EXPECT_EQ(s.at(WR(l.rows), WC(c0, 56), 1), "╝");
    EXPECT_EQ(trimmed(s.at(WR(2), WC(c0, 2), 54)), l.heading);
    EXPECT_EQ(s.at(WR(2), WC(c0, (56 - static_cast<int>(l.heading.size())) / 2 + 1), 1), l.heading.substr(0, 1));
    EXPECT_EQ(formMessage(s, *l.t), "Press <Enter> to Continue");
    for (const auto& [row, col, text] : l.texts)
      EXPECT_EQ(s.at(WR(row), WC(c0, col), static_cast<int>(text.size())), text);
    EXPECT_EQ(s.at(WR(l.promptRow), WC(c0, 15), 27), "  Press ENTER to Continue  ");
    EXPECT_EQ(s.cell(WR(l.promptRow), WC(c0, 17)).attr, kPromptAttr);
    EXPECT_EQ(Mem.Action, 0);
  }
}

// F1 on every field in order names the field's topic; on the prompt (which has
// none) the screen's. The payment terms form has no topic of its own: F1 there
// shows the general one on working in a form. Each table names its own topic.
TEST_F(CodeScreens, EveryScreenAndFieldNamesItsHelpTopic) {
  const struct {
    const Screens* t;
    std::vector<std::string> form;
    std::string table;
  } cases[] = {
      {&kTax, {"TAX1", "TAX3", "TAX2", "TAXUP"}, "TAXTBL"},
      {&kTerms, {"NET1", "NET2", "NET3", "FORM"}, "NETTBL"},
      {&kShip, {"SHIP1", "SHIP2", "SHIPUP"}, "SHIPTBL"},
  };
  rt::HelpFile help;
  ASSERT_TRUE(help.load(std::string(ZEPH_SOURCE_DIR) + "/help/HELP.HLP"));
  EXPECT_TRUE(help.duplicates().empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t->name);
    TearDown();
    SetUp();
    add(c.t->kind, {"AB", "SOME CODE", 3});
    std::vector<std::string> ids;
    rt::setHelpHook([&ids](const std::string& id) { ids.push_back(id); });
    readForForm(c.t->kind, "AB");
    Mem.Action = 2;
    for (size_t i = 0; i < c.form.size(); ++i) keys({key::F(1), key::Enter});
    runProcedure(c.t->form);
    EXPECT_EQ(ids, c.form);
    EXPECT_EQ(Mem.Action, 0);   // the prompt's Enter saved the unchanged code

    ids.clear();
    keys({key::F(1), kReject});
    runProcedure(c.t->table);
    EXPECT_EQ(ids, std::vector<std::string>{c.table});

    std::vector<std::string> all = c.form;
    all.push_back(c.table);
    for (const std::string& id : all) {
      const rt::HelpTopic* topic = help.find(id);
      ASSERT_NE(topic, nullptr) << id;
      EXPECT_FALSE(topic->lines.empty()) << id;
      for (const std::string& line : topic->lines) EXPECT_LE(line.size(), 76u) << id << ": " << line;
    }
  }
}

// A code the file already has is refused on the code field; the cursor stays
// there. A new one is added, stored as typed where the code field is not upper
// case (terms, shipping), and the terms code's second character moves on at once.
TEST_F(CodeScreens, DuplicateCodesAreRefusedAndNewOnesStoredAsTheirFieldsSay) {
  const struct {
    const Screens* t;
    int codeCol;
    bool autoExit;
    std::vector<std::string> stored;
  } cases[] = {
      {&kTax, 18, false, {"AB|EXISTING|1.0000", "CD|NEW CODE|0.0500"}},
      {&kTerms, 23, true, {"AB|EXISTING|1", "cd|NEW CODE|5"}},
      {&kShip, 22, false, {"AB|EXISTING", "cd|NEW CODE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t->name);
    TearDown();
    SetUp();
    add(c.t->kind, {"AB", "EXISTING", 1});
    readForForm(c.t->kind, "");
    Mem.Action = 1;
    typeText("AB");
    if (!c.autoExit) keys({key::Enter});
    keys({0});
    // Back over the code: Home, and two small letters typed over it.
    keys({key::Home, key::CtrlEnd});
    typeText("cd");
    if (!c.autoExit) keys({key::Enter});
    keys({0});
    if (c.t->kind == Kind::Tax) {
      typeText(".05");
      keys({key::Enter});
    }
    typeText("new code");
    keys({key::Enter});
    if (c.t->kind == Kind::Terms) {
      typeText("5");
      keys({key::Enter});
    }
    keys({key::Enter});   // the prompt: save
    runProcedure(c.t->form);
    ASSERT_EQ(snaps().size(), 2u);
    EXPECT_EQ(formMessage(snap(0), *c.t), "Creates Duplicate Entry!") << snap(0).text;
    EXPECT_EQ(snap(0).cursorRow, WR(6));
    EXPECT_EQ(snap(0).cursorCol, WC(c.t->formCol, c.codeCol));
    EXPECT_EQ(snap(1).cursorRow, WR(c.t->kind == Kind::Tax ? 6 : 8)) << "on past the code";
    EXPECT_EQ(Mem.Action, 0);
    EXPECT_EQ(stored(c.t->kind), c.stored);
  }
}

// On "  Press ENTER to Continue  " any key but Enter and F10 beeps and stays;
// F10 there saves (its run passes the prompt).
TEST_F(CodeScreens, OnlyEnterOrAcceptPassesThePrompt) {
  readForForm(Kind::Ship, "");
  Mem.Action = 1;
  typeText("fx");
  keys({key::Enter});
  typeText("freight express");
  keys({key::Enter, 'x', key::Down, key::Tab, key::F(3), 0, kAccept});
  const int before = beeps();
  runProcedure(codes::SV_FORM);
  ASSERT_EQ(snaps().size(), 1u);
  EXPECT_EQ(beeps() - before, 4);
  EXPECT_EQ(snap(0).cursorRow, 0) << "the prompt waits, the cursor hidden";
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(stored(Kind::Ship), (std::vector<std::string>{"fx|FREIGHT EXPRESS"}));
}

// Due days are required: Enter on 0 keeps the cursor there, and so does F10.
// A shipping description takes 20 characters and no more.
TEST_F(CodeScreens, DueDaysOfZeroAndOverlongDescriptionsAreRefused) {
  readForForm(Kind::Terms, "");
  Mem.Action = 1;
  typeText("n3");
  typeText("net 30");
  keys({key::Enter, key::Enter, 0, kAccept, 0});
  typeText("30");
  keys({kAccept});
  runProcedure(codes::TERMSUPD);
  ASSERT_EQ(snaps().size(), 2u);
  for (const Snapshot& s : snaps()) {
    EXPECT_EQ(s.cursorRow, WR(10)) << s.text;
    EXPECT_EQ(s.cursorCol, WC(kTerms.formCol, 23));
  }
  EXPECT_EQ(stored(Kind::Terms), (std::vector<std::string>{"n3|NET 30|30"}));

  TearDown();
  SetUp();
  readForForm(Kind::Ship, "");
  Mem.Action = 1;
  typeText("up");
  keys({key::Enter});
  typeText("abcdefghijklmnopqrstuvwxy");   // 25 characters
  keys({0, key::Enter, key::Enter});
  runProcedure(codes::SV_FORM);
  EXPECT_EQ(snap(0).at(WR(8), WC(kShip.formCol, 22), 21), "ABCDEFGHIJKLMNOPQRST ");
  EXPECT_EQ(stored(Kind::Ship), (std::vector<std::string>{"up|ABCDEFGHIJKLMNOPQRST"}));
}

// ---------------------------------------------------------------- lookups

// Entered with Mem.Action 4 a table opens at the code in its buffer (the first
// at or after it) and Enter returns the highlighted code with Mem.Action 0;
// Esc returns with Mem.Action 4. A blank code opens at the first.
TEST_F(CodeScreens, ALookupOpensAtTheCodeInItsBufferAndReturnsTheOneChosen) {
  int32_t here = 0;
  add(Kind::Tax, {"AA", "FIRST", 0.01});
  add(Kind::Tax, {"NJ", "NEW JERSEY", 0.07});
  add(Kind::Tax, {"NY", "NEW YORK", 0.08});
  OPEN_(TAXCODE, Mem.TaxOpen, here, TAX, "TAXCODE");
  TAX.clear();
  TAX.TAXCODE = "N";
  Mem.Action = 4;
  keys({0, key::Down, key::Enter});
  runProcedure(codes::TAXTBLE);
  EXPECT_EQ(bar(snap(0), kTax), 2) << snap(0).text;
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(TAX.TAXCODE.get(), "NY");
  EXPECT_EQ(rt::clip(TAX.DESCRIP.get()), "NEW YORK");

  TAX.clear();
  TAXCODE.get(int64_t{0});
  Mem.Action = 4;
  keys({0, kReject});
  runProcedure(codes::TAXTBLE);
  EXPECT_EQ(bar(snap(1), kTax), 1);
  EXPECT_EQ(list(snap(1), kTax), "AA,NJ,NY,  ,  ,  ,");
  EXPECT_EQ(Mem.Action, 4);
  CLOSE_(TAXCODE, Mem.TaxOpen, here);
}

// From inside a lookup a code is added (Ins, through the form) and then chosen.
TEST_F(CodeScreens, ACodeAddedInsideALookupCanBeChosenAtOnce) {
  int32_t here = 0;
  add(Kind::Terms, {"10", "NET 10", 10});
  OPEN_(NETCODE, Mem.NetOpen, here, NET, "NETCODE");
  NET.clear();
  NETCODE.get(int64_t{0});
  Mem.Action = 4;
  keys({key::Ins});
  typeText("30");   // typed at once: the form's, and the second character moves on
  typeText("net 30");
  keys({key::Enter});
  typeText("30");
  keys({key::Enter, key::Enter, 0, key::Enter});
  runProcedure(codes::TERMS);
  ASSERT_EQ(snaps().size(), 1u) << headless().text();
  EXPECT_EQ(list(snap(0), kTerms), "10,30,  ,  ,  ,  ,") << snap(0).text;
  EXPECT_EQ(bar(snap(0), kTerms), 2);
  EXPECT_EQ(Mem.Action, 0);
  EXPECT_EQ(NET.CODE.get(), "30");
  EXPECT_EQ(NET.DAYS.get(), 30);
  CLOSE_(NETCODE, Mem.NetOpen, here);
}

// Deleting a code does not look for vendors that use it: the vendor keeps its
// code, and its form opens the lookup the next time the code is checked.
TEST_F(CodeScreens, ACodeVendorsStillUseCanBeDeleted) {
  add(Kind::Terms, {"30", "NET 30", 30});
  addVendor({.code = "ACME", .terms = "30"});
  keys({key::Del, key::Enter, kReject});
  runProcedure(codes::TERMS);
  EXPECT_TRUE(stored(Kind::Terms).empty());
  EXPECT_EQ(storedVendor("ACME")->NETCODE.clip(), "30");
}

}  // namespace
