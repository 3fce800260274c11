// What zeph-data check must find alike in local files and in a company's
// tables on the server: the local tests and those on the test cluster share
// these cases.
#pragma once

namespace checkcases {

// Invoices imported with --allow-duplicate-invoices (one vendor's number on
// three invoices, invoices without a vendor that are no duplicates), and what
// check lists of them under ORDERAP.
inline constexpr const char* kDuplicateInvoicesCsv =
    "ORDER,CUS_CODE,INVOICENUM\n5,ACME,700\n6,BETA,700\n7,ACME,700\n8,BETA,3\n9,BETA,3\n10,ACME,700\n"
    "11,,3\n12,,3\n";
inline constexpr const char* kDuplicateInvoicesListed =
    "    2 vendor invoice numbers on more than one invoice:\n"
    "    vendor \"ACME\" invoice 700: orders 5, 7, 10\n"
    "    vendor \"BETA\" invoice 3: orders 8, 9\n";

// A stored value another program wrote that does not fit its field: one SQL
// statement that both databases take, on a demo company's file, and the line
// check prints for it.
struct ValueDamage {
  const char* name;
  const char* file;
  const char* statement;
  const char* says;
};

inline constexpr ValueDamage kValueDamage[] = {
    {"text too long", "VENDORS", "UPDATE \"VENDORS\" SET \"CODE\" = 'MUCHTOOLONG' WHERE \"RECNO\" = 3",
     "record 3, field CODE: \"MUCHTOOLONG\" is too long (11 characters; the field holds 8)"},
    {"amount too large", "ORDERAP", "UPDATE \"ORDERAP\" SET \"AMTDUE\" = 1234567890 WHERE \"RECNO\" = 2",
     "record 2, field AMTDUE: 1234567890 does not fit DECIMAL(7,2)"},
    {"character outside code page 437", "VENDORS", "UPDATE \"VENDORS\" SET \"CITY\" = 'K\u20AC' WHERE \"RECNO\" = 1",
     "record 1, field CITY: \"K\u20AC\" has the character \"\u20AC\" (U+20AC), which code page 437 does not have"},
};

}  // namespace checkcases
