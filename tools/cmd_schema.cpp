// zeph-data schema: the SQL schema of every data file, for the package's other
// programs, as Markdown. The README's schema section is this output (a test keeps
// them equal); the SQL comes from the storage itself, so neither can drift from
// what the program creates.
#include <cstdio>
#include <string>

#include "commands.h"
#include "data/records_defs.h"
#include "runtime/dates.h"
#include "runtime/sqlite_storage.h"
#include "runtime/unit_journal.h"

namespace {

// Written by hand, unlike the SQL printed further down, so a change to how the files are stored or
// locked has to be carried over here. %DAY% is a marker that cmdSchema replaces before printing;
// it must stay in the text, once. Other percent signs would print as they stand, because the text
// is an argument of printf and not its format.
const char* kIntroduction =
    "Every data file is an SQLite 3 database of its own, at the path shown (under the\n"
    "drive root, `zeph --root DIR`, or in the program's current directory). Other\n"
    "programs may read and write them with plain SQL while the program runs.\n"
    "\n"
    "- One table per file, named as the file. `RECNO` is the record number (the\n"
    "  rowid): the program's record pointer. Files without reuse of deleted space\n"
    "  never give a deleted record's number to a new record (AUTOINCREMENT).\n"
    "- One column per field, named as the field without its prefix, in layout\n"
    "  order, all `NOT NULL` with a default. GROUP fields have no column (the\n"
    "  fields inside them do). Write column names in double quotes: some of them\n"
    "  (\"ORDER\", \"LIMIT\", \"DESC\") are SQL words.\n"
    "- Side columns come after the fields: what a file keeps beside its record\n"
    "  layout (CONTROL's SECURITY switch, USER_'s PASSHASH). A new row has them\n"
    "  blank (`''` or 0); the program's rewrites of a record leave them alone.\n"
    "- Text (`TEXT`): UTF-8, trailing blanks removed (`''` is blank). Characters\n"
    "  below 0x80 are stored as themselves, control characters included; the others\n"
    "  are the Unicode forms of code page 437. A value must fit its field's width\n"
    "  in characters.\n"
    "- Whole numbers (`INTEGER`) for BYTE (0 to 255), SHORT (16 bits), LONG (32\n"
    "  bits) and DECIMAL(i,d): a DECIMAL is stored scaled, as the value times 10^d\n"
    "  (a DECIMAL(7,2) amount of 12.50 is 1250: money is in cents), with at most\n"
    "  i + d digits. REAL is `REAL`.\n"
    "- Dates are day numbers: 1 is 1801-01-01, each day counts one, 0 means no date\n"
    "  (2024-01-01 is %DAY%). In SQL: `date('1800-12-31', '+' || \"DATE\" || ' days')`.\n"
    "- One index per key, named `TABLE_KEY`, on the key's columns in order;\n"
    "  `UNIQUE` for unique keys; keys that leave blank records out are partial\n"
    "  indexes (`WHERE` some key column is not blank). Records with equal key\n"
    "  values follow one another in record-number order.\n"
    "- `TABLE_RECORDS` holds one row, the number of records, kept by triggers so\n"
    "  that other programs' writes keep it right.\n"
    "- Journal mode WAL, synchronous FULL: keep the `-wal` and `-shm` files with the\n"
    "  database; every write is on disk when it returns.\n"
    "- Beside each database, `NAME.DAT.lck` (empty) carries the stations' locks,\n"
    "  open-file-description locks (`F_OFD_SETLK`) that the system drops when a\n"
    "  process ends: a read lock on byte 0 for a shared open, a write lock for an\n"
    "  exclusive one, and a write lock on byte 2^32 + RECNO for a held record.\n"
    "  Byte 1 locks the whole file: a station that locks it takes a write lock\n"
    "  there, and every write of a station that has not takes a read lock for its\n"
    "  moment, so nothing is written while another station has the file locked.\n"
    "  Bytes 2^31 + N are station slots (a write lock while station slot N runs).\n"
    "  Plain SQL does not take them: a program that rewrites or deletes a record\n"
    "  while stations run takes byte 1 (read) and that record's lock first, or it\n"
    "  may change a record a station is editing or a file a station has locked.\n"
    "- The program checks the indexes against its definitions when it opens a\n"
    "  file, and rebuilds them when they differ: do not add indexes of your own.\n"
    "  A missing side column is added (blank) by the same rebuild.\n"
    "- The logon files (USER_, ACCESS_, PASS_) are created readable and writable\n"
    "  by their owner alone (mode 0600), with the files beside them.\n";

// The type shown in the column table. Every type but String and Real falls to INTEGER, so a new
// field type stored otherwise needs its own case. A Group would also come out as INTEGER;
// printFile skips groups before it calls this.
std::string sqlType(const rt::FieldDef& f) {
  switch (f.type) {
    case rt::FieldType::String: return "TEXT";
    case rt::FieldType::Real: return "REAL";
    default: return "INTEGER";
  }
}

// The tests run from the most specific to the least: a day number is known by its role whatever
// its type, and would otherwise be described by that type, for instance as a plain number.
std::string storedAs(const rt::FieldDef& f) {
  if (f.role == rt::FieldRole::DayNumber) return "day number";
  // With 2 decimals the text is "value × 100": a 1 followed by one zero per decimal. A DECIMAL
  // without decimals is stored unscaled and falls through to "number".
  if (f.type == rt::FieldType::Decimal && f.decimals > 0)
    return "value × " + std::string("1") + std::string(static_cast<size_t>(f.decimals), '0');
  if (f.type == rt::FieldType::String) return "text";
  return "number";
}

// A long CREATE TABLE with one column (or table constraint) to a line.
std::string readable(const std::string& sql) {
  size_t open = sql.find('(');
  // Returned as it is when it fits in 80 characters or does not end with a closing parenthesis, as
  // an index with a WHERE clause after its column list may not. The size test comes first, which
  // also keeps back() from being called on an empty string.
  if (sql.size() <= 80 || open == std::string::npos || sql.back() != ')') return sql;
  std::string out = sql.substr(0, open + 1) + "\n  ";
  // The text between the first parenthesis and the last character; the 2 drops both parentheses.
  // For "T (A, B)", open is 2 and the size 8, so 4 characters are taken: "A, B".
  std::string body = sql.substr(open + 1, sql.size() - open - 2);
  // Only a comma outside nested parentheses and quoted text separates columns. "A INTEGER, UNIQUE
  // (A, B)" becomes two lines, since the second comma is met at depth 1.
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    // A doubled quote inside a literal flips the flag twice, so the scan is still inside the
    // literal after it. The empty default '' likewise leaves the flag as it was.
    if (c == '\'') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')') --depth;
    // At the last character compare sees a single character, which cannot equal the two of ", ",
    // so nothing is read past the end. The extra ++i skips the blank after the comma, which the
    // line break replaces.
    if (!quoted && depth == 0 && body.compare(i, 2, ", ") == 0) {
      out += ",\n  ";
      ++i;
      continue;
    }
    out += c;
  }
  return out + "\n)";
}

// What a file's columns mean beyond their types, where the table cannot say it.
const char* fileNotes(const std::string& name) {
  // The text ends with its own blank line, and a file without notes gets an empty string, so
  // printFile can print the result without testing it.
  if (name == "TAGFILE_")
    return "A tag: `USR` is its owner, `TBL` the tag table (1 the vendor list, 2 the\n"
           "mailing labels), `PTR` the RECNO of the tagged record in its own file, `VAL`\n"
           "the tag's value. The owner is the user logged on (`USER_`.`SEQNO`, -1 the\n"
           "master logon) or, with nobody logged on, the station: 100000 + its slot\n"
           "(1, 2 ...; byte 2^31 + slot of `TagFile_.DAT.lck`), so 100001 and up. A\n"
           "station deletes its own tags when it ends; those of a station that died go\n"
           "when the next station takes its slot. A `VAL` that is a number is stored\n"
           "right-aligned in 5 characters (`'   12'`), so that text order is number\n"
           "order; tags are numbered up to 99999. Single tags and clears lock the whole\n"
           "file (byte 1) while they run, bulk tagging for its whole run.\n\n";
  return "";
}

// Prints one file's section: heading, summary, notes, column table and SQL. The table lists RECNO,
// then the fields, then the side columns, the order the introduction promises.
void printFile(const rt::FileDef& def) {
  std::string place = def.base == rt::FileBase::DriveRoot ? def.path : def.path + " (current directory)";
  int fields = 0;
  // Each comparison adds 0 or 1, so the count covers the fields that have a column and leaves the
  // groups out.
  for (const rt::FieldDef& f : def.fields) fields += f.type != rt::FieldType::Group;
  std::printf("### %s: `%s`\n\n", def.name.c_str(), place.c_str());
  const size_t sides = def.sideColumns.size();
  // No side columns add nothing, one gives " and a side column", three give " and 3 side columns".
  const std::string sideNote = sides == 0   ? ""
                               : sides == 1 ? " and a side column"
                                            : " and " + std::to_string(sides) + " side columns";
  std::printf("Prefix %s, record of %d bytes, %d stored fields%s; %s%s.\n\n", def.prefix.c_str(),
              def.recordSize, fields, sideNote.c_str(),
              def.reuse ? "record numbers of deleted records may be reused"
                        : "record numbers are never reused",
              def.ownerOnly ? "; mode 0600" : "");
  std::printf("%s", fileNotes(def.name));
  std::printf("| Column | SQL | Field | Stored as |\n|---|---|---|---|\n");
  std::printf("| RECNO | INTEGER | record number | rowid |\n");
  for (const rt::FieldDef& f : def.fields)
    if (f.type != rt::FieldType::Group)
      std::printf("| %s | %s | %s | %s |\n", f.name.c_str(), sqlType(f).c_str(),
                  rt::typeName(f).c_str(), storedAs(f).c_str());
  // The meaning goes into the table cell unchanged, so a side column's definition must not hold a
  // vertical bar or a line break there, or the Markdown row falls apart.
  for (const rt::SideColumnDef& c : def.sideColumns)
    std::printf("| %s | %s | side column | %s |\n", c.name.c_str(), c.integer ? "INTEGER" : "TEXT",
                c.meaning.c_str());
  std::printf("\n```sql\n");
  // The semicolon is added after readable has run, because readable splits only a statement whose
  // last character is the closing parenthesis.
  for (const std::string& sql : rt::sqliteSchema(def)) std::printf("%s;\n", readable(sql).c_str());
  std::printf("```\n\n");
}

// Also kept by hand: the SQL below it comes from unitJournalSchema, but the account of states,
// images and recovery does not, so it must be changed along with the code that finishes units.
const char* kJournal =
    "The journal of units of work: writes to several data files that the program\n"
    "keeps all or none (posting a payment writes PAYMENTP, ORDERAP and VENDORS). It\n"
    "is made by the first unit begun under the drive root, an SQLite 3 database in\n"
    "WAL mode with synchronous FULL like the data files. Each row of `UNITS` is a\n"
    "unit that is not finished: its station is writing it now, or died doing so.\n"
    "\n"
    "- `UNITS`: `STATE` is `APPLY` (to be completed) or `UNDO` (to be undone);\n"
    "  `STARTED` the time in UTC, `STATION` the process id of the station that\n"
    "  began it, `PROBLEM` why the last recovery could not finish it.\n"
    "- `UNIT_WRITES`: its writes in order (`WRITE` 1, 2 ...): the data file's\n"
    "  `PATH` (relative to the drive root, absolute for a file outside it), its\n"
    "  `TABLE`, the `OP` (`ADD`, `PUT` or `DELETE`) and the record's `RECNO`.\n"
    "- `UNIT_VALUES`: each write's row as it was (`IMAGE` `BEFORE`, none for an\n"
    "  `ADD`) and as it is to be (`AFTER`, none for a `DELETE`), one row per column\n"
    "  but RECNO: its `NAME` and its `VALUE`, exactly as the data file stores it.\n"
    "- A station at work on unit N holds a write lock on byte 2^32 + N of\n"
    "  `UNITS.JNL.lck`, an open-file-description lock as on the data files. A unit\n"
    "  whose byte is free was left by a station that died.\n"
    "- The next station that opens a data file, or `zeph-data check`, finishes such\n"
    "  a unit. A record that a unit writes twice (a `DELETE` and an `ADD` that takes\n"
    "  its number, in a file that reuses numbers) is as it was at the `BEFORE` image\n"
    "  of its first write and as it is to be at the `AFTER` image of its last. When\n"
    "  `STATE` is `APPLY` and every record is as it was or already as it is to be,\n"
    "  the unit is completed: the `AFTER` images of the records still as they were\n"
    "  are written, in `WRITE` order. Otherwise (`STATE` `UNDO`, a record another\n"
    "  program changed meanwhile, or a completion that fails, such as an `ADD` whose\n"
    "  unique key another program took) `STATE` becomes `UNDO` and the unit is\n"
    "  undone: the `BEFORE` images of the records already as they are to be are\n"
    "  written back, newest write first; a record another program changed is left\n"
    "  as that program made it. Then the unit's rows are deleted. Until then the\n"
    "  files may hold part of the unit: a program that needs them consistent waits\n"
    "  while `UNITS` has rows, and changes no record named in `UNIT_WRITES`.\n";

// The journal is no data file and has no FileDef, so its section is built here instead of in
// printFile, with the same kind of heading and SQL block.
void printJournal() {
  std::printf("### UNITS: `%s`\n\n%s\n```sql\n", rt::kUnitJournal, kJournal);
  for (const std::string& sql : rt::unitJournalSchema()) std::printf("%s;\n", readable(sql).c_str());
  std::printf("```\n\n");
}

}  // namespace

// Takes no notice of its arguments. The introduction comes first because the sections after it
// rely on its terms, such as side columns and day numbers; the files follow in the order
// allFileDefs gives them.
int cmdSchema(const CommandLine&) {
  std::string intro = kIntroduction;
  // The 5 is the length of "%DAY%". Were the marker gone, find would return npos and replace would
  // throw. Counting 1801-01-01 as day 1, the number put in is 81450; taking it from dayNumber ties
  // the example to the program's own dates.
  intro.replace(intro.find("%DAY%"), 5, std::to_string(rt::dayNumber(2024, 1, 1)));
  std::printf("%s\n", intro.c_str());
  for (const rt::FileDef* def : data::allFileDefs()) printFile(*def);
  printJournal();
  return kExitOk;
}
