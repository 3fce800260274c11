/*
 * Ties the name of each zeph-data command to the function that runs it, the number of arguments it
 * takes, the options it knows and its usage text. It is a table and does no work itself: a caller
 * gets it from one function and finds the command's row there. The handlers lean on these rows,
 * since cmdUser and cmdSetCompany read their first argument without testing that there is one. The
 * usage texts are plain prose beside the limits, and nothing here ties the two together, so a
 * change to a command's arguments, options or defaults has to be made in its handler, its row and
 * its text alike.
 */
#include "commands.h"

// The table is a local static, so it is built on the first call and stays until the program ends;
// references and pointers to its rows remain valid all that time. Building it on demand also means
// that code running before main could call this without depending on the order in which source
// files are initialised, and the language guarantees a single construction even when threads call
// it together. To add a command, write its handler with the same signature as the others, taking
// the CommandLine and returning an exit code, and give it a row here.
const std::vector<CommandInfo>& commands() {
  // After the handler come the fewest and the most arguments, not counting the command's name:
  // user takes 1 to 3, as "list" is one and "grant NAME LEVEL" three, and the handler checks each
  // subcommand's own count. Options stand without their dashes, as cl.option() asks for them, and
  // those with and without a value are listed alike; --root is in no row. The set-company options
  // must match the list in cmdSetCompany, which upper-cases each into an INFO field name. The user
  // text contains a percent sign, so a usage text must be printed as data, not as a printf format.
  static const std::vector<CommandInfo> all = {
      {"init", cmdInit, 0, 0, {"heading", "db", "schema"},
       "usage: zeph-data init [--heading TEXT] [--db URL [--schema NAME]] [--root DIR]\n"
       "\n"
       "Creates MENU/ and MENU/DATA/ under DIR and every data file that lives there,\n"
       "empty, with the heading TEXT (at most 22 characters; default \"ACCOUNTS PAYABLE\")\n"
       "in CONTROL record 1 and five blank statement lines in ADS record 1. Files that\n"
       "exist are kept; with --heading an existing CONTROL gets the new heading.\n"
       "The tag file is created by the program in its current directory; the logon\n"
       "files by zeph-data user.\n"
       "With --db the company's files are tables on a PostgreSQL server instead, in\n"
       "the schema NAME (default zeph): URL is the server, postgresql://USER@HOST/DB\n"
       "(passwords belong in ~/.pgpass), written to MENU/SERVER.CFG, which every\n"
       "station and every later command reads.\n"},
      {"import", cmdImport, 2, 2, {"allow-duplicate-invoices"},
       "usage: zeph-data import FILE CSV [--allow-duplicate-invoices] [--root DIR]\n"
       "\n"
       "Adds the records of CSV (a file name, or - for stdin) to the data file FILE\n"
       "(VENDORS, ORDERAP, PAYMENTP, PRODUCTS, TAXCODE, NETCODE, SHIP, INFO, ADS,\n"
       "CONTROL, PRNCTL_, TAGFILE_, USER_, ACCESS_, PASS_; any case).\n"
       "\n"
       "The first row names fields without prefix, in any order and case; fields not\n"
       "named are blank or zero. Text is UTF-8 and must exist in code page 437, with\n"
       "no control character but tab; dates are YYYY-MM-DD or YYYYMMDD (empty: no\n"
       "date); amounts and other numbers are plain decimals (1234.50, -12). All or\n"
       "nothing: a bad value, an unknown column, a value that does not fit, or a\n"
       "duplicate of a unique key stops the import with a message naming the line\n"
       "and the field, and leaves FILE as it was. So does an invoice (ORDERAP) of a\n"
       "vendor whose invoice number (CUS_CODE, INVOICENUM) is already on file or\n"
       "twice in the CSV, unless --allow-duplicate-invoices is given.\n"},
      {"export", cmdExport, 1, 1, {"key", "output"},
       "usage: zeph-data export FILE [--key KEY] [--output CSV] [--root DIR]\n"
       "\n"
       "Writes every record of FILE as CSV (to stdout, or to the file CSV, whose name\n"
       "may not end in .DAT, the data files' ending): a header row of all fields in\n"
       "layout order without prefix, then one row per record in record order, or in\n"
       "the order of KEY (VNAME_KEY or VEN:VNAME_KEY), which leaves out the records\n"
       "that key leaves out. Text has its trailing blanks removed, decimals have\n"
       "exactly their decimal places, dates are YYYY-MM-DD (empty when there is\n"
       "none). What import reads, export writes.\n"},
      {"demo", cmdDemo, 0, 0, {"vendors", "invoices", "products", "seed", "today"},
       "usage: zeph-data demo [--vendors N] [--invoices N] [--products N] [--seed S]\n"
       "                      [--today YYYY-MM-DD] [--root DIR]\n"
       "\n"
       "Creates a demo company under DIR (the tree as init makes it, when needed):\n"
       "heading, companies, statement lines, tax, terms and shipping codes, N vendors\n"
       "(default 300) with the products they carry (0 to 4 each, or N products in\n"
       "all, none for one vendor in ten), N invoices (default 3000) over the six\n"
       "months before today, open and paid, with their payments, and each vendor's\n"
       "balance due. The same seed (default 1) and today give the same data.\n"
       "The business files must be empty.\n"},
      {"check", cmdCheck, 0, 0, {"remove-placeholders", "repair", "wait"},
       "usage: zeph-data check [--remove-placeholders] [--repair [--wait SECONDS]]\n"
       "                       [--root DIR]\n"
       "\n"
       "Checks every data file: the database's integrity, the keys against the\n"
       "definitions, the record count, and that every value fits its field; then\n"
       "every vendor's balance due (VEN.DUE) against the sum of its invoices'\n"
       "amounts due, and that every payment's invoice is on file. Says per file what\n"
       "it found; exits with 1 when anything is wrong. Changes nothing but units of\n"
       "work a stopped station left unfinished: those it finishes first.\n"
       "\n"
       "Also lists the payment placeholders (a receipt number taken for a payment\n"
       "never saved) that stopped stations left; --remove-placeholders removes them.\n"
       "A placeholder whose payment form is still open on a station is left alone.\n"
       "\n"
       "--repair stores the sums as the vendors' balances, holding each vendor as a\n"
       "station does, all of them or none, and lists what it changed. A vendor that a\n"
       "station holds is waited for up to --wait seconds (default 10); still held,\n"
       "no balance is written.\n"},
      {"user", cmdUser, 1, 3, {"number"},
       "usage: zeph-data user add NAME [--number N]    a new user, with a password\n"
       "       zeph-data user passwd NAME              a new password\n"
       "       zeph-data user master [remove]          the master logon's password (or none)\n"
       "       zeph-data user grant NAME LEVEL         an access level (1 to 32767)\n"
       "       zeph-data user revoke NAME LEVEL        takes one away\n"
       "       zeph-data user list                     every user, their levels and passwords\n"
       "       zeph-data user remove NAME              the user, their levels and pass-on keys\n"
       "                                               (each takes [--root DIR])\n"
       "\n"
       "The users who may log on when the logon checks are on (zeph-data security),\n"
       "kept in MENU/USER_.DAT and MENU/ACCESS_.DAT (readable by their owner alone;\n"
       "the first add creates them). NAME is one argument, as the user types it at\n"
       "the logon: first name, a blank, last name (\"Ann Smith\"; at most 15 and 25\n"
       "characters; capitals count). N is the user's number (default: the next after\n"
       "the highest; 0 and below are reserved). The master logon (its name is the\n"
       "program's setting) logs on only with the password set here, and passes every\n"
       "access check.\n"
       "\n"
       "Passwords are never given on the command line: typed twice with echo off\n"
       "when standard input is a terminal, else the first line of standard input\n"
       "(printf '%s\\n' \"$PW\" | zeph-data user passwd \"Ann Smith\"). A password is 1 to\n"
       "32 characters from ! to ~, capitals and small letters the same. Only a salted\n"
       "hash of it is kept.\n"},
      {"security", cmdSecurity, 0, 1, {},
       "usage: zeph-data security [on|off] [--root DIR]\n"
       "\n"
       "Switches the company's logon and access checks on or off (CONTROL record 1),\n"
       "or says which they are. With them on, every station asks for a name and\n"
       "password at its start (or takes the pass-on key of the program that started\n"
       "it). \"on\" is refused until somebody could log on (zeph-data user add).\n"},
      {"copy", cmdCopy, 1, 1, {"db", "schema"},
       "usage: zeph-data copy TARGET [--db URL [--schema NAME]] [--root DIR]\n"
       "\n"
       "Copies every data file under DIR to the drive root TARGET, all or nothing,\n"
       "with the same record numbers. With --db (or when TARGET/MENU/SERVER.CFG names\n"
       "a server already) the files go into tables of the server's schema NAME\n"
       "(default zeph), which must hold no records, in one transaction, and TARGET\n"
       "gets the setting; otherwise TARGET, which must not exist or be empty, gets\n"
       "local files. No station may have the company open meanwhile.\n"},
      {"set-statement", cmdSetStatement, 0, 5, {},
       "usage: zeph-data set-statement [LINE1 [LINE2 [LINE3 [LINE4 [LINE5]]]]] [--root DIR]\n"
       "\n"
       "Sets the five lines printed at the foot of every vendor statement (ADS\n"
       "record 1), each up to 30 characters, centred when printed; lines not given\n"
       "are blank. A station holding the record is waited for.\n"},
      {"set-company", cmdSetCompany, 1, 1, {"title", "name", "address", "address2", "city", "state", "zip", "phone"},
       "usage: zeph-data set-company CODE [--name TEXT] [--address TEXT] [--address2 TEXT]\n"
       "                             [--city TEXT] [--state XX] [--zip DIGITS] [--phone TEXT]\n"
       "                             [--title TEXT] [--root DIR]\n"
       "\n"
       "Adds the company CODE to INFO, or changes the fields given of the one on\n"
       "file. A vendor statement's \"Payment From\" block shows the company whose\n"
       "code its first invoice carries (OR2.COMPCODE): the name, the first address\n"
       "line, city, state and ZIP (9 digits, the 5-digit code and the extension:\n"
       "627040000). Values that do not fit are refused and nothing is written.\n"},
      {"schema", cmdSchema, 0, 0, {},
       "usage: zeph-data schema\n"
       "\n"
       "Prints the SQL schema of every data file (Markdown), for other programs.\n"},
  };
  // Hands out the one shared table, not a copy. It is const, so the set of commands is fixed once
  // built, and the rows keep the order written above: init first, the everyday commands after it
  // and schema last. Nothing here sorts them or looks for a name given twice, so a new row needs a
  // name of its own.
  return all;
}
