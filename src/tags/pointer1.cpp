// POINTER1 (ZEPH27) as a description for the table engine: one list line is a
// card of five rows, built from the vendor and its tag by lineRefresh; the tag
// keys are hot keys acting on the highlighted vendor (see pointer1.h).
#include "tags/pointer1.h"

#include <chrono>
#include <memory>
#include <string>

#include "data/records.h"
#include "data/zip_text.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "screens/table.h"
#include "services/chkerr.h"
#include "services/globals.h"
#include "services/messages.h"
#include "services/native.h"
#include "services/procedures.h"
#include "tags/tags.h"

namespace tags {
namespace {

using screens::Change;
using screens::LayoutText;

constexpr uint8_t kWindow = rt::attr(15, 1);   // bright white on blue
constexpr int kLabel = rt::attr(14, 1);        // yellow on blue
constexpr int kShadow = rt::attr(8, 0);        // grey on black
constexpr int16_t kTable = 1;                  // the vendor list's tag table
constexpr int kCardRows = 5;
// A batch looks at the keyboard and the clock once per this many vendors.
constexpr int64_t kCheckEvery = 64;
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

BatchReport g_report;

// One run of the module.
struct Cards {
  int32_t sequence = 0;      // the value of the last tag set
  bool tagsExist = false;    // the table may hold tags: cards ask the tag file
  std::string rows[kCardRows];   // the card being drawn, columns 3 to 45
};

std::string cell(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

const std::string& cardRule() {
  static const std::string rule = "\xC3" + std::string(3, '\xC4') + "\xC5" + std::string(37, '\xC4') + "\xB4";
  return rule;
}

// The card rows between the rules: "│" at columns 3, 7 and 45, the mark at 5,
// the text at 9.
std::string cardRow(const std::string& mark, const std::string& text) {
  return "\xB3 " + cell(mark, 1) + " \xB3 " + cell(text, 35) + " \xB3";
}

std::string cityLine() {
  return rt::clip(VEN.CITY.get()) + "," + VEN.STATE.get() + " " + data::zipText(VEN.ZIP.get());
}

void buildCard(Cards& c) {
  const std::string mark =
      c.tagsExist ? GETTAG_(kTable, static_cast<int32_t>(VENDORS.pointer())) : std::string();
  c.rows[0] = cardRule();
  c.rows[1] = cardRow("", VEN.NAME.get());
  c.rows[2] = cardRow(mark, VEN.ADDRESS.get());
  c.rows[3] = cardRow("", cityLine());
  c.rows[4] = cardRule();
}

screens::WindowLayout cardsWindow() {
  screens::WindowLayout w;
  w.row = 3;
  w.col = 2;
  w.rows = 23;
  w.cols = 70;
  w.attr = kWindow;
  w.frame = rt::FrameStyle::None;
  w.boxes = {{.row = 1, .col = 1, .rows = 22, .cols = 68, .style = rt::FrameStyle::Double}};
  w.texts = {
      {1, 20, "[  Vendor Print Module ]"},
      {2, 3, "Vendor Locator:", kLabel},
      {3, 2, std::string(45, '\xDC')},
      {4, 3, "\xB3"}, {4, 4, "Tag", kLabel}, {4, 7, "\xB3"}, {4, 20, "Name", kLabel}, {4, 45, "\xB3"},
      {8, 49, "Alt-T - Tag all", kLabel},
      {10, 49, "^T - Tag", kLabel},
      {14, 49, "Alt-U - Untag all", kLabel},
      {16, 49, "^U - Untag", kLabel},
      {18, 49, "F5 - Print Report", kLabel},
      {23, 3, std::string(68, ' '), kShadow},
  };
  for (int r = 2; r <= 22; ++r) w.texts.push_back({r, 69, "  ", kShadow});
  return w;
}

// ---- the keys

// A key waiting that stops a batch (taken when it is one).
bool stopWaiting() {
  const int k = rt::keyboard().peek();
  if (k != rt::key::Esc && k != RejectKey) return false;
  rt::keyboard().ask();
  return true;
}

Change tagOne(Cards& c) {
  c.tagsExist = true;
  const int32_t ptr = static_cast<int32_t>(VENDORS.pointer());
  const std::string result = TAG_(5, kTable, ptr, std::to_string(c.sequence + 1));
  if (lastTagRefusal() != TagRefusal::None) return Change::None;
  ++c.sequence;
  Change ch = result.empty() ? Change::None : Change::Redraw;
  return Tag.AdvanceAfterTag ? ch | Change::NextLine : ch;
}

Change untagOne(Cards&) {
  const std::string result = TAG_(6, kTable, static_cast<int32_t>(VENDORS.pointer()));
  if (lastTagRefusal() != TagRefusal::None) return Change::None;
  Change ch = result.empty() ? Change::None : Change::Redraw;
  return Tag.AdvanceAfterTag ? ch | Change::NextLine : ch;
}

Change flipOne(Cards& c) {
  const std::string result =
      TAG_(7, kTable, static_cast<int32_t>(VENDORS.pointer()), std::to_string(c.sequence + 1));
  if (lastTagRefusal() != TagRefusal::None) return Change::None;
  if (!result.empty()) {
    ++c.sequence;   // a new tag took the number
    c.tagsExist = true;
  }
  return Tag.AdvanceAfterTag ? Change::Redraw | Change::NextLine : Change::Redraw;
}

// Tag all (flip false) and flip all: every vendor in code order, in one batch.
Change everyVendor(Cards& c, bool flip) {
  g_report = {};
  c.tagsExist = true;
  if (TAG_(10).empty()) return Change::None;   // in use by another station: said so
  const std::string label = flip ? "Toggling Tags: " : "Tagging All: ";
  openStatusLine();
  int64_t count = 0;
  auto lastShown = std::chrono::steady_clock::now();
  const auto show = [&] {
    SETMESSAGE_(label + std::to_string(count));
    ++g_report.messages;
    lastShown = std::chrono::steady_clock::now();
  };
  bool full = false;
  VENDORS.set(VendorsRecord::VEND_KEY);
  for (;;) {
    VENDORS.next();
    if (rt::errorCode() == rt::RecordNotAvailable) {
      CLRERR();
      break;
    }
    CHKERR(flip ? "ZEPH27/1021" : "ZEPH27/978");
    const int32_t ptr = static_cast<int32_t>(VENDORS.pointer());
    if (flip) {
      // Flipping a tag off takes no number; only a new tag needs one.
      if (c.sequence >= kLastSequence && GETTAG_(kTable, ptr).empty()) {
        full = true;
        break;
      }
      if (!TAG_(7, kTable, ptr, std::to_string(c.sequence + 1)).empty()) ++c.sequence;
    } else {
      if (c.sequence >= kLastSequence) {
        full = true;
        break;
      }
      SETTAG_(kTable, ptr, std::to_string(c.sequence + 1));
      ++c.sequence;
    }
    ++count;
    if (count == 1) show();
    if (count % kCheckEvery == 0) {
      if (std::chrono::steady_clock::now() - lastShown >= kProgressEvery) show();
      if (stopWaiting()) {
        g_report.stopped = true;
        break;
      }
    }
  }
  if (count > 0) show();
  TAG_(11);
  closeStatusLine();
  g_report.handled = count;
  if (full) PAUSEMSG_(kFullMessage);   // told once the file is free again
  return Change::Refill;
}

Change untagAll(Cards& c) {
  NEWTAG_(kTable);
  if (lastTagRefusal() != TagRefusal::None) return Change::None;
  c.sequence = 0;
  c.tagsExist = false;
  return Change::Refill;
}

Change printReport() {
  if (zeph::Procedure proc = zeph::findProcedure("CUSTLISTF")) {
    Mem.Action = 0;
    proc();
    return Change::Refill;
  }
  return Change::None;
}

screens::TableDesc cardsTable(const std::shared_ptr<Cards>& c) {
  screens::TableDesc d;
  d.name = "POINTER1";
  d.file = {&VENDORS, &Mem.VendorsOpen, "VENDORS"};
  d.files = {{&VENDORS, &Mem.VendorsOpen, "VENDORS"}, {&CONTROL, &Mem.ControlOpen, "CONTROL"}};
  d.key = VendorsRecord::VEND_KEY;
  d.keyField = VEN.CODE.index();
  d.pageRows = 3;
  d.window = cardsWindow();
  d.help = "VENDPRT";
  d.listRow = 5;
  d.barCol = 2;
  d.barWidth = 45;
  d.lineHeight = kCardRows;
  d.listAttr = kWindow;
  for (int r = 0; r < kCardRows; ++r)
    d.columns.push_back({.col = 3, .line = r + 1, .picture = "@s43", .value = rt::Binding(c->rows[r])});
  d.locatorRow = 2;
  d.locatorCol = 19;
  d.locatorPicture = "@s8";
  d.locatorUpper = true;   // vendor codes are stored in capitals
  d.upMarkRow = 6;
  d.downMarkRow = 21;
  d.markLeftCol = 2;
  d.markRightCol = 46;
  d.addAllowed = d.changeAllowed = d.deleteAllowed = false;
  d.answersInsert = d.answersCopy = d.answersDelete = d.answersMultiAdd = false;
  const auto tagKey = [c](int key, Change (*act)(Cards&)) {
    return screens::HotKey{key, [c, act](screens::TableRun&) { return act(*c); }, true};
  };
  d.hotKeys = {
      tagKey(Tag.TagKey, tagOne),
      tagKey(Tag.UntagKey, untagOne),
      tagKey(Tag.FlipKey, flipOne),
      tagKey(Tag.TagAllKey, [](Cards& s) { return everyVendor(s, false); }),
      tagKey(Tag.UntagAllKey, untagAll),
      tagKey(Tag.FlipAllKey, [](Cards& s) { return everyVendor(s, true); }),
      {rt::key::F(5), [](screens::TableRun& run) {
         const Change ch = printReport();
         if (ch == Change::None) run.notice("Printing is not available yet");
         return ch;
       }},
  };
  d.afterOpen = [c](screens::TableRun& run) {
    const screens::ScreenPos at = screens::toScreen(run.screen().windowId(), 3, 47);
    rt::screen().show(at.row, at.col, screens::readHeading({.row = 3, .col = 47, .width = 21}), kWindow);
    c->sequence = 0;
    c->tagsExist = !TAG_(8, kTable).empty();
    if (Tag.ClearOnEntry) {
      NEWTAG_(kTable);
      if (lastTagRefusal() == TagRefusal::None) c->tagsExist = false;
      c->sequence = 0;
    }
    return Change::None;
  };
  d.lineRefresh = [c](screens::TableRun&, int) { buildCard(*c); };
  d.at = {.lineRead = "ZEPH27/402",
          .forwardRead = "ZEPH27/576",
          .backwardRead = "ZEPH27/602",
          .positionBefore = "ZEPH27/594",
          .positionAfter = "ZEPH27/573",
          .currentRecord = "ZEPH27/650",
          .boundsFirst = "ZEPH27/757",
          .boundsLast = "ZEPH27/765"};
  return d;
}

}  // namespace

const BatchReport& lastBatchReport() { return g_report; }

}  // namespace tags

void POINTER1() { screens::runTable(tags::cardsTable(std::make_shared<tags::Cards>())); }
