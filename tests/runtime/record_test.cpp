/*
 * Tests the in-memory record buffer: how typed field views turn values into bytes and back, and
 * how the definition behind them is checked. The packed-decimal helpers are tried first on bare
 * byte vectors, then the same encoding is reached through PRICE. Fields are views into one shared
 * buffer, so a test often writes through a view and reads the result by index or from the raw
 * bytes. Later tests cover buffers that get their definition from a function at first use, which a
 * global call counter makes visible. The last one damages copies of a definition.
 */
#include "runtime/record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "parts_def.h"
#include "runtime/record_file.h"

namespace {

using rt::ClearTo;
using testdefs::PartsRecord;

// The size counts bytes, not digits: n bytes hold 2n - 1 digits, because one nibble goes to the
// sign.
std::vector<uint8_t> packed(int size, int64_t v) {
  std::vector<uint8_t> b(static_cast<size_t>(size));
  rt::packDecimal(b.data(), size, v);
  return b;
}

// The high nibble of the first byte is the sign, 0 for positive and 0xD for negative, and digits
// fill the rest from the right. So -100 in two bytes is D, 1, 0, 0, giving D1 00. Packing and
// unpacking are both compared with literal bytes, so matching errors in the two cannot cancel out.
TEST(PackedDecimal, ByteFormAndRoundTrip) {
  struct Case { int size; int64_t value; std::vector<uint8_t> bytes; };
  const Case cases[] = {
      {5, 0, {0x00, 0x00, 0x00, 0x00, 0x00}},
      {5, 12345, {0x00, 0x00, 0x01, 0x23, 0x45}},
      {5, -12345, {0xD0, 0x00, 0x01, 0x23, 0x45}},
      {5, 999999999, {0x09, 0x99, 0x99, 0x99, 0x99}},
      {5, -999999999, {0xD9, 0x99, 0x99, 0x99, 0x99}},
      {2, 7, {0x00, 0x07}},
      {2, -100, {0xD1, 0x00}},
      {7, 1234567890123LL, {0x01, 0x23, 0x45, 0x67, 0x89, 0x01, 0x23}},
      {10, 999999999999999999LL, {0x00, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(packed(c.size, c.value), c.bytes) << c.value;
    EXPECT_EQ(rt::unpackDecimal(c.bytes.data(), c.size), c.value) << c.value;
  }
}

TEST(PackedDecimal, ToleratesForeignBytes) {
  const uint8_t badDigits[] = {0x00, 0xAF};  // nibbles above 9 read as 9
  EXPECT_EQ(rt::unpackDecimal(badDigits, 2), 99);
  const uint8_t altSign[] = {0xB0, 0x42};    // 0xB is a negative sign too
  EXPECT_EQ(rt::unpackDecimal(altSign, 2), -42);
  // After the sign nibble come 23 nines, more than an int64_t can hold.
  const uint8_t tooLong[12] = {0x09, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99};
  EXPECT_EQ(rt::unpackDecimal(tooLong, 12), 999999999999999999LL);  // 18 digits, no overflow
}

// Assigning a double rounds to the nearest hundredth, halves away from zero, and then limits the
// result to nine digits. 0.285 has no exact binary form yet must give 29, and 9999999.995 would
// round up to 1000000000, so it stops at 999999999. NaN becomes 0.
TEST(RecordFields, DecimalValuesRoundAndSaturate) {
  PartsRecord r;  // PRICE is DECIMAL(7,2): up to 9,999,999.99
  struct Case { double in; int64_t scaled; };
  const Case cases[] = {
      {12.34, 1234},          {-12.34, -1234},          {0.285, 29},
      {-0.285, -29},          {0.004, 0},               {9999999.99, 999999999},
      {9999999.995, 999999999}, {12345678.9, 999999999}, {-1e30, -999999999},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    r.PRICE = c.in;
    EXPECT_EQ(r.PRICE.scaled(), c.scaled) << c.in;
  }
  // Scaled values are limited too, although no rounding is involved.
  r.PRICE.setScaled(-1000000000);
  EXPECT_EQ(r.PRICE.scaled(), -999999999);
  r.PRICE.setScaled(-5);
  EXPECT_DOUBLE_EQ(r.PRICE.get(), -0.05);
}

// One input goes into three widths: QTY is a signed 16-bit field, WHEN a signed 32-bit one and
// FLAG an unsigned byte. Out-of-range values stop at the nearest limit instead of wrapping, so 300
// gives 255 in FLAG and -1 gives 0.
TEST(RecordFields, IntegersSaturateToTheirType) {
  PartsRecord r;
  struct Case { int64_t in; int64_t qty, when, flag; };
  const Case cases[] = {
      {300, 300, 300, 255},
      {-40000, -32768, -40000, 0},
      {int64_t{1} << 40, 32767, 2147483647, 255},
      {-1, -1, -1, 0},
  };
  for (const Case& c : cases) {
    r.QTY = c.in;
    r.WHEN = c.in;
    r.FLAG = c.in;
    EXPECT_EQ(r.QTY.get(), c.qty) << c.in;
    EXPECT_EQ(r.WHEN.get(), c.when) << c.in;
    EXPECT_EQ(r.FLAG.get(), c.flag) << c.in;
  }
  r.setReal(r.QTY.index(), -2.5);  // a double into an integer field rounds half away from zero
  EXPECT_EQ(r.QTY.get(), -3);
  // -0x1234 is 0xEDCC in 16 bits, so the low byte CC comes first, at QTY's offset 26.
  r.QTY = -0x1234;
  EXPECT_EQ(r.data()[26], 0xCC);  // little-endian two's complement
  EXPECT_EQ(r.data()[27], 0xED);
}

TEST(RecordFields, StringsPadCutAndCompareClipped) {
  PartsRecord r;
  r.CODE = "AB";
  EXPECT_EQ(r.CODE.get(), "AB    ");
  EXPECT_EQ(r.CODE.clip(), "AB");
  EXPECT_TRUE(r.CODE == "AB  ");
  r.CODE = "ABCDEFGHIJ";
  EXPECT_EQ(r.CODE.get(), "ABCDEF");
  EXPECT_EQ(r.NAME.get().size(), 20u);  // the cut did not spill into NAME
  EXPECT_TRUE(r.isBlank(2));
}

// Lowest and Blank differ: Lowest fills strings with zero bytes and signed numbers with their
// minimum, while Blank means spaces and zeros.
TEST(RecordFields, ClearToBlankLowestHighest) {
  PartsRecord r;
  r.clear(ClearTo::Highest);
  EXPECT_EQ(r.CODE.get(), std::string(6, '\xFF'));
  EXPECT_EQ(r.QTY.get(), 32767);
  EXPECT_EQ(r.PRICE.scaled(), 999999999);
  EXPECT_EQ(r.FLAG.get(), 255);
  EXPECT_EQ(r.RATE.get(), std::numeric_limits<double>::max());
  r.clear(ClearTo::Lowest);
  EXPECT_EQ(r.CODE.get(), std::string(6, '\0'));
  EXPECT_EQ(r.QTY.get(), -32768);
  EXPECT_EQ(r.WHEN.get(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(r.PRICE.scaled(), -999999999);
  EXPECT_EQ(r.FLAG.get(), 0);
  r.clear(ClearTo::Blank);
  for (int f = 0; f < static_cast<int>(r.def().fields.size()); ++f) EXPECT_TRUE(r.isBlank(f)) << f;
}

// The group has no bytes of its own; it covers those of NAME and QTY. It is blank only while both
// are, which is why QTY goes back to 0 before NAME is tried alone.
TEST(RecordFields, GroupOverlaysItsFields) {
  PartsRecord r;
  const int label = r.def().fieldIndex("label");
  EXPECT_TRUE(r.isBlank(label));
  r.QTY = 1;
  EXPECT_FALSE(r.isBlank(label));
  r.QTY = 0;
  r.NAME = "X";
  EXPECT_FALSE(r.isBlank(label));
  EXPECT_EQ(r.getString(label).substr(0, 2), "X ");
}

// Unlike assignment, text input is refused when it does not fit, not rounded, cut or limited.
// 1.000 passes because the extra digit is zero, but 1.005 would lose a digit.
TEST(RecordFields, TextForms) {
  PartsRecord r;
  const int price = r.def().fieldIndex("PRICE"), qty = r.def().fieldIndex("QTY"),
            rate = r.def().fieldIndex("RATE"), code = r.def().fieldIndex("CODE");
  struct Case { int field; const char* text; bool ok; const char* back; };
  const Case cases[] = {
      {price, "12.5", true, "12.50"},     {price, "-0.05", true, "-0.05"},
      {price, " 7 ", true, "7.00"},       {price, "1.005", false, nullptr},
      {price, "1.000", true, "1.00"},     {price, "10000000", false, nullptr},
      {price, "12a", false, nullptr},     {price, "", false, nullptr},
      {qty, "-32768", true, "-32768"},    {qty, "32768", false, nullptr},
      {qty, "1.5", false, nullptr},       {rate, "2.25", true, "2.25"},
      {rate, "x", false, nullptr},        {code, "ABCDEF", true, "ABCDEF"},
      {code, "ABCDEFG", false, nullptr},
  };
  for (const Case& c : cases) {
    // Starting blank lets the check below show that refused text wrote nothing.
    r.clear();
    EXPECT_EQ(r.setFromText(c.field, c.text), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(r.getString(c.field), c.back) << c.text;
    } else {
      EXPECT_TRUE(r.isBlank(c.field)) << c.text;  // refused text leaves the field alone
    }
  }
}

// A buffer and a file given the definition's source make it at their first use.
int definitionsMade = 0;
// Counts the calls, so the tests can tell when a buffer or file asks for its definition.
const rt::FileDef& countedPartsDef() {
  ++definitionsMade;
  return testdefs::partsDef();
}
struct LaterParts : rt::Record {
  // Passes the function itself, not its result, so construction makes no call. The views below
  // know only their names until first use.
  LaterParts() : rt::Record(&countedPartsDef) {}
  rt::StringField CODE{*this, "CODE"};
  rt::IntField QTY{*this, "QTY"};
  rt::DecimalField PRICE{*this, "PRICE"};
};

// Each lambda must be the very first use of a new buffer, since any earlier access would already
// have made it. Hence the loop builds a fresh LaterParts per round.
TEST(RecordFromSource, EveryFirstUseMakesTheBlankBufferAndFindsTheViews) {
  const std::function<void(LaterParts&)> firstUses[] = {
      [](LaterParts& p) { EXPECT_EQ(p.size(), 46); },
      [](LaterParts& p) { EXPECT_EQ(p.CODE.get(), "      "); },
      [](LaterParts& p) { p.PRICE = 12.5; },
      [](LaterParts& p) { EXPECT_EQ(p.def().name, "PARTS"); },
      [](LaterParts& p) { EXPECT_TRUE(p.isBlank(3)); },
      [](LaterParts& p) { p.clear(ClearTo::Highest); },
      [](LaterParts& p) { EXPECT_EQ(p.bytes().size(), 46u); },
      // A view copied (as a form's binding copies it) before the buffer is made.
      [](LaterParts& p) {
        const rt::IntField copy = p.QTY;
        // Writes through the copy and reads through the original, so both must find the same
        // buffer and field.
        copy.record().setInt(copy.index(), 7);
        EXPECT_EQ(p.QTY.get(), 7);
      },
  };
  for (size_t i = 0; i < std::size(firstUses); ++i) {
    definitionsMade = 0;
    LaterParts p;
    EXPECT_EQ(definitionsMade, 0) << i;
    firstUses[i](p);
    EXPECT_EQ(definitionsMade, 1) << i;
    EXPECT_EQ(p.CODE.index(), 0) << i;
    EXPECT_EQ(p.QTY.index(), 3) << i;
    EXPECT_EQ(p.PRICE.index(), 4) << i;
    (void)p.size();
    EXPECT_EQ(definitionsMade, 1) << i;  // made once
  }
  definitionsMade = 0;
  LaterParts p;
  rt::RecordFile file(&countedPartsDef, p);
  EXPECT_EQ(definitionsMade, 0);
  // Compares addresses: the file must refer to the shared definition, not a copy. The direct
  // partsDef() call bypasses the counter, so the count of 1 comes from file.def() alone.
  EXPECT_EQ(&file.def(), &testdefs::partsDef());
  EXPECT_EQ(definitionsMade, 1);
}

struct PartsWithAStrayView : rt::Record {
  PartsWithAStrayView() : rt::Record(&testdefs::partsDef) {}
  rt::StringField CODE{*this, "CODE"};
  rt::StringField COLOUR{*this, "COLOUR"};
};

// CODE is a valid view, yet reading it ends the program, because the first use looks up the names
// of all the views, COLOUR included.
TEST(RecordFromSourceDeathTest, AViewTheDefinitionLacksStopsTheProgramAtTheFirstUse) {
  EXPECT_DEATH(
      {
        PartsWithAStrayView p;
        (void)p.CODE.get();
      },
      "file PARTS has no field COLOUR");
}

// Names are matched without regard to case, and a key may carry the file prefix before a colon or
// a dot. layoutProblem() returns an empty string for a sound layout; each copy below breaks one
// thing, so the message can be tied to it.
TEST(FileDefinition, NamesAndLayoutCheck) {
  const rt::FileDef& def = testdefs::partsDef();
  EXPECT_EQ(def.layoutProblem(), "");
  EXPECT_EQ(def.fieldIndex("price"), 4);
  EXPECT_EQ(def.fieldIndex("nope"), -1);
  EXPECT_EQ(def.keyIndex("PAR:NAME_KEY"), 1);
  EXPECT_EQ(def.keyIndex("par.price_key"), 3);
  EXPECT_EQ(def.keyIndex("CODE_KEY"), 0);

  rt::FileDef gap = def;
  gap.fields[3].offset = 27;  // QTY moved: a gap before it, an overlap after
  EXPECT_NE(gap.layoutProblem().find("gap"), std::string::npos);
  rt::FileDef badDecimal = def;
  // Digits here are those before the decimal point: 9 + 2 digits and a sign make 12 nibbles, one
  // byte more than PRICE has.
  badDecimal.fields[4].digits = 9;  // DECIMAL(9,2) needs 6 bytes
  EXPECT_NE(badDecimal.layoutProblem().find("PRICE"), std::string::npos);
  rt::FileDef groupKey = def;
  // Field 1 is the group, which only overlays other fields, so a key cannot be built on it.
  groupKey.keys[0].fields = {1};
  EXPECT_NE(groupKey.layoutProblem().find("not stored"), std::string::npos);
  rt::FileDef shortRecord = def;
  // The fields cover 46 bytes, so a record size of 50 leaves four unaccounted for.
  shortRecord.recordSize = 50;
  EXPECT_NE(shortRecord.layoutProblem().find("add up"), std::string::npos);
}

}  // namespace
