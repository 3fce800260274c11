// Layouts of the accounts-payable files: VENDORS, ORDERAP, PAYMENTP, PRODUCTS.
// ORDERAP and PRODUCTS are filled by other programs of the package; every field,
// the unused ones included, is kept so that those programs find their data intact.
#include "data/file_settings.h"
#include "data/records_defs.h"
#include "data/records_layout.h"

namespace data {
using namespace layout;

namespace {

// Offsets and recordSize are typed by hand, so a changed width means moving every later offset and
// the size. The last field shows the sum: EXTRA7 at 425 takes (11 + 0 + 2) / 2 = 6 bytes and ends
// at 431.
rt::FileDef makeVendors() {
  rt::FileDef d;
  d.name = "VENDORS";
  d.prefix = "VEN";
  d.path = "MENU/DATA/VENDORS.DAT";
  d.ownerId = settings::kBusinessOwnerId;
  d.recordSize = 431;
  // The three dates all hold day numbers but in different storage: STARTDATE and BIRTHDATE are
  // 7-byte decimals, DATE an 8-byte real. TYPEMUS holds the vendor status; its 12 characters leave
  // room for kVendorNonActive, which needs 10. NETCODE and TAXCODE are 2 wide, like the codes in
  // the tables of those names.
  d.fields = {
      text("CODE", 0, 8),
      text("NAME", 8, 35),
      text("ADDRESS", 43, 30),
      text("CITY", 73, 20),
      text("STATE", 93, 2),
      decimal("ZIP", 95, 9),
      text("SNAME", 100, 35),
      text("SADDRESS", 135, 30),
      text("SCITY", 165, 20),
      text("SSTATE", 185, 2),
      decimal("SZIP", 187, 9),
      text("CONTACT1", 192, 30),
      text("CONTACT2", 222, 30),
      decimal("PHONE1", 252, 11),
      decimal("PHONE2", 258, 11),
      decimal("PHONE3", 264, 11),
      decimal("FAX", 270, 11),
      text("LOCATION", 276, 15),
      text("TYPECONT", 291, 12),
      text("TYPEMUS", 303, 12),
      decimal("STARTDATE", 315, 13, 0, kDay),
      decimal("BIRTHDATE", 322, 13, 0, kDay),
      decimal("LIMIT", 329, 11, 2),
      decimal("DUE", 336, 11, 2),
      decimal("RETURNCHKS", 343, 3),
      realField("DATE", 345, kDay),
      text("PCODE", 353, 1),
      text("NETCODE", 354, 2),
      text("TAXCODE", 356, 2),
      text("SHIPMETHOD", 358, 2),
      text("SUB", 360, 1),
      longField("YTD", 361),
      text("EXTRA1", 365, 10),
      text("EXTRA2", 375, 10),
      text("EXTRA3", 385, 10),
      text("EXTRA4", 395, 10),
      text("EXTRA5", 405, 10),
      text("EXTRA6", 415, 10),
      decimal("EXTRA7", 425, 11),
  };
  // key() looks the names up in d.fields, so the fields must be filled first; with an empty list
  // the first name would abort the program. VEND_KEY lacks kBlanksLeftOut, so a blank code is not
  // exempt from its uniqueness.
  d.keys = {
      key(d.fields, "VEND_KEY", {"CODE"}, kUnique),
      key(d.fields, "VNAME_KEY", {"NAME"}, kDuplicates),
      key(d.fields, "VENADD", {"ADDRESS"}, kDuplicates | kBlanksLeftOut),
  };
  return d;
}

rt::FileDef makeOrderap() {
  rt::FileDef d;
  d.name = "ORDERAP";
  d.prefix = "OR2";
  d.path = "MENU/DATA/ORDERAP.DAT";
  d.ownerId = settings::kBusinessOwnerId;
  d.recordSize = 252;
  // The first number of a decimal counts the digits before the point: TOTAL with 7 and 2 holds up
  // to 9999999.99 in (7 + 2 + 2) / 2 = 5 bytes. AMTPAID has two digits more and takes 6 bytes, so
  // an amount that fits there may be too large for TOTAL or AMTDUE.
  d.fields = {
      decimal("ORDER", 0, 9),
      decimal("INVOICENUM", 5, 9),
      text("COMPCODE", 10, 8),
      text("CUS_CODE", 18, 8),
      text("SNAME", 26, 35),
      text("SADDRESS", 61, 30),
      text("SCITY", 91, 20),
      text("SSTATE", 111, 2),
      decimal("SZIP", 113, 9),
      text("PERSON", 118, 25),
      longField("DATE", 143, kDay),
      decimal("SHIPPING", 147, 5, 2),
      decimal("WEIGHT", 151, 3),
      decimal("ONCES", 153, 3),
      decimal("BOXES", 155, 5),
      decimal("TAXES", 158, 7, 2),
      decimal("OTHER", 163, 7, 2),
      decimal("SUBTOTAL", 168, 7, 2),
      decimal("SUBTOTAL2", 173, 7, 2),
      decimal("TOTAL", 178, 7, 2),
      decimal("CREDIT", 183, 7, 2),
      decimal("AMTPAID", 188, 9, 2),
      decimal("AMTDUE", 194, 7, 2),
      decimal("INVOICE_", 199, 9),
      decimal("ITEMCNT", 204, 5),
      text("EXTRA1", 207, 10),
      text("EXTRA2", 217, 10),
      text("EXTRA3", 227, 10),
      text("EXTRA4", 237, 10),
      decimal("EXTRA5", 247, 9),
  };
  // Only ORDER_KEY is unique. An invoice number may repeat, even for one vendor, so a lookup by
  // INVOICE or CUST_INV can meet several records.
  d.keys = {
      key(d.fields, "ORDER_KEY", {"ORDER"}, kUnique | kBlanksLeftOut),
      key(d.fields, "CUST_KEY", {"CUS_CODE"}, kDuplicates | kBlanksLeftOut),
      key(d.fields, "COMP", {"COMPCODE"}, kDuplicates | kBlanksLeftOut),
      key(d.fields, "INVOICE", {"INVOICENUM"}, kDuplicates | kBlanksLeftOut),
      // A vendor's invoices in invoice-number order: the open-invoice list reads
      // only its vendor's range.
      key(d.fields, "CUST_INV", {"CUS_CODE", "INVOICENUM"}, kDuplicates | kBlanksLeftOut),
  };
  return d;
}

rt::FileDef makePaymentp() {
  rt::FileDef d;
  d.name = "PAYMENTP";
  d.prefix = "IN2";
  d.path = "MENU/DATA/PAYMENTP.DAT";
  d.ownerId = settings::kBusinessOwnerId;
  d.recordSize = 66;
  // ORDER is a 4-byte integer here but a 9-digit decimal in ORDERAP, so the two must be compared
  // by value, not by bytes; 999999999 still fits the integer.
  d.fields = {
      text("CUS_CODE", 0, 8),
      decimal("RECIEPTNUM", 8, 9),
      decimal("INVOICENUM", 13, 9),
      text("COMPCODE", 18, 8),
      longField("ORDER", 26),
      longField("DATE", 30, kDay),
      decimal("AMTDUE", 34, 9, 2),
      text("CHKNUM", 40, 10),
      text("CHKDATE", 50, 8),   // the check date as the picture mm/dd/yy shows it
      text("METHOD", 58, 5),
      text("RETURNED", 63, 3),
  };
  // PAY_KEY cannot single out a payment: two for the same order, vendor and day share its value.
  // RECIEPT is the unique key.
  d.keys = {
      key(d.fields, "PAY_KEY", {"ORDER", "CUS_CODE", "DATE"}, kDuplicates),
      key(d.fields, "RECIEPT", {"RECIEPTNUM"}, kUnique | kBlanksLeftOut),
      key(d.fields, "CHECK", {"CUS_CODE", "CHKNUM"}, kDuplicates | kBlanksLeftOut),
      key(d.fields, "INVOICE", {"INVOICENUM"}, kDuplicates | kBlanksLeftOut),
      // A vendor's payments by invoice number, then receipt number: the payment
      // history reads only its vendor's range.
      key(d.fields, "CUST_INV", {"CUS_CODE", "INVOICENUM", "RECIEPTNUM"}, kDuplicates | kBlanksLeftOut),
  };
  return d;
}

rt::FileDef makeProducts() {
  rt::FileDef d;
  d.name = "PRODUCTS";
  d.prefix = "PRO";
  d.path = "MENU/DATA/PRODUCTS.DAT";
  d.ownerId = settings::kBusinessOwnerId;
  d.recordSize = 190;
  // The four prices hold up to 99999.99 in 4 bytes each, PURCHASE up to 9999999.99 in 5.
  // LASTDATEORD is text with the month first, so comparing it as text does not give date order.
  d.fields = {
      text("ITEM", 0, 20),
      text("DESC", 20, 24),
      decimal("PRICE", 44, 5, 2),
      decimal("PRICE2", 48, 5, 2),
      decimal("PRICE3", 52, 5, 2),
      decimal("PRICE4", 56, 5, 2),
      decimal("PURCHASE", 60, 7, 2),
      text("OWNER", 65, 10),
      text("DISTRIBUTOR", 75, 35),
      text("TAGNUMBER", 110, 10),
      decimal("QNTAV", 120, 9),
      decimal("MINUMUM", 125, 5),
      text("TAXABLE", 128, 1),
      decimal("LASTORDER", 129, 9),
      text("LASTDATEORD", 134, 10),   // as the picture mm/dd/yyyy shows it
      text("EXTRA1", 144, 10),
      text("EXTRA2", 154, 10),
      text("EXTRA3", 164, 10),
      text("EXTRA4", 174, 10),
      decimal("EXTRA5", 184, 11),
  };
  d.keys = {
      key(d.fields, "ITEM_KEY", {"ITEM"}, kUnique | kBlanksLeftOut),
      key(d.fields, "VENCARY", {"DISTRIBUTOR"}, kDuplicates | kBlanksLeftOut),
      key(d.fields, "OWNERS", {"OWNER"}, kDuplicates | kBlanksLeftOut),
  };
  return d;
}

}  // namespace

// The first call builds the definition, and later calls return the same object; if threads race,
// C++ lets one build it while the others wait.
const rt::FileDef& vendorsDef() { static const rt::FileDef d = makeVendors(); return d; }
const rt::FileDef& orderapDef() { static const rt::FileDef d = makeOrderap(); return d; }
const rt::FileDef& paymentpDef() { static const rt::FileDef d = makePaymentp(); return d; }
const rt::FileDef& productsDef() { static const rt::FileDef d = makeProducts(); return d; }

}  // namespace data
