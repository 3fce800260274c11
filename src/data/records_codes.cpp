// Layouts of the code tables (TAXCODE, NETCODE, SHIP) and of the package files this
// program only reads: INFO (companies), ADS (statement lines), CONTROL (heading).
#include "data/file_settings.h"
#include "data/records_defs.h"
#include "data/records_layout.h"

namespace data {
using namespace layout;

namespace {

rt::FileDef makeTaxcode() {
  rt::FileDef d;
  d.name = "TAXCODE";
  d.prefix = "TAX";
  d.path = "MENU/DATA/TAXCODE.DAT";
  d.ownerId = settings::kBusinessOwnerId;
  d.recordSize = 30;
  d.fields = {
      text("TAXCODE", 0, 2),
      text("DESCRIP", 2, 25),
      decimal("PERCENT", 27, 1, 4),   // #.####: a rate of 10 or more does not fit
  };
  d.keys = {key(d.fields, "TAXKEY", {"TAXCODE"}, kUnique | kBlanksLeftOut)};
  return d;
}

rt::FileDef makeNetcode() {
  rt::FileDef d;
  d.name = "NETCODE";
  d.prefix = "NET";
  d.path = "MENU/DATA/NETCODE.DAT";
  d.ownerId = settings::kBusinessOwnerId;
  d.recordSize = 73;
  d.fields = {
      text("CODE", 0, 2),
      text("TERMS", 2, 20),
      decimal("DAYS", 22, 3),
      decimal("DISCOUNT", 24, 3, 2),
      text("EXTRA1", 27, 10),
      text("EXTRA2", 37, 10),
      text("EXTRA3", 47, 10),
      text("EXTRA4", 57, 10),
      decimal("EXTRA5", 67, 11),
  };
  d.keys = {key(d.fields, "TERMCODE", {"CODE"}, kUnique | kBlanksLeftOut)};
  return d;
}

rt::FileDef makeShip() {
  rt::FileDef d;
  d.name = "SHIP";
  d.prefix = "SHI";
  d.path = "MENU/DATA/SHIP.DAT";
  d.ownerId = settings::kBusinessOwnerId;
  d.recordSize = 22;
  d.fields = {
      text("CODE", 0, 2),
      text("SHIPPER", 2, 20),
  };
  d.keys = {key(d.fields, "SHIPCODE", {"CODE"}, kUnique | kBlanksLeftOut)};
  return d;
}

rt::FileDef makeInfo() {
  rt::FileDef d;
  d.name = "INFO";
  d.prefix = "INF";
  d.path = "MENU/INFO.DAT";
  d.ownerId = settings::kInfoOwnerId;
  d.creatable = false;   // comes with the package
  d.recordSize = 210;
  d.fields = {
      text("TITLE", 0, 60),
      text("CODE", 60, 8),
      text("NAME", 68, 30),
      text("ADDRESS", 98, 30),
      text("ADDRESS2", 128, 30),
      text("CITY", 158, 25),
      text("STATE", 183, 2),
      longField("ZIP", 185),
      text("PHONE", 189, 12),   // digits with a blank and a "-", as its picture shows them
      decimal("NUMBER1", 201, 5),
      shortField("NUMBER2", 204),
      decimal("NUMBER3", 206, 7),
  };
  d.keys = {key(d.fields, "CODEKEY", {"CODE"}, kUnique | kBlanksLeftOut)};
  return d;
}

rt::FileDef makeAds() {
  rt::FileDef d;
  d.name = "ADS";
  d.prefix = "ADS";
  d.path = "MENU/ADS.DAT";
  d.ownerId = settings::kBusinessOwnerId;
  d.recordSize = 150;
  d.fields = {
      text("LINE1", 0, 30),
      text("LINE2", 30, 30),
      text("LINE3", 60, 30),
      text("LINE4", 90, 30),
      text("LINE5", 120, 30),
  };
  return d;   // no key: record number 1 is read by number
}

rt::FileDef makeControl() {
  rt::FileDef d;
  d.name = "CONTROL";
  d.prefix = "CON";
  d.path = "MENU/CONTROL.DAT";
  d.ownerId = settings::kControlOwnerId;
  d.creatable = false;   // comes with the package
  d.reuse = false;
  d.recordSize = 22;
  d.fields = {text("HEADING", 0, 22)};
  d.keys = {key(d.fields, "HEADINGKEY", {"HEADING"}, kUnique | kBlanksLeftOut)};
  // The company's switch of the logon and access checks, on record 1 (zeph-data
  // security on|off): beside the heading, since the record layout is the package's.
  d.sideColumns = {{"SECURITY", true, "1: logon and access checks on (record 1; zeph-data security)"}};
  return d;
}

}  // namespace

const rt::FileDef& taxcodeDef() { static const rt::FileDef d = makeTaxcode(); return d; }
const rt::FileDef& netcodeDef() { static const rt::FileDef d = makeNetcode(); return d; }
const rt::FileDef& shipDef() { static const rt::FileDef d = makeShip(); return d; }
const rt::FileDef& infoDef() { static const rt::FileDef d = makeInfo(); return d; }
const rt::FileDef& adsDef() { static const rt::FileDef d = makeAds(); return d; }
const rt::FileDef& controlDef() { static const rt::FileDef d = makeControl(); return d; }

}  // namespace data
