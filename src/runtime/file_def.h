// File definitions: what a data file holds, described once as data. The record
// buffer (record.h), the record-file manager (record_file.h) and the data tool all
// work from these tables, so a layout is written in exactly one place.
//
// A definition names the file, its prefix, where it lives, its owner id, its
// attributes, its fields with their exact byte layout, and its keys. Offsets are
// byte offsets in the record buffer; GROUP fields overlay the fields inside them
// and are not stored on their own.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class FieldType : uint8_t {
  String,   // n bytes, blank-padded, code page 437
  Byte,     // 1-byte unsigned
  Short,    // 2-byte signed, little-endian
  Long,     // 4-byte signed, little-endian
  Real,     // 8-byte IEEE double, little-endian
  Decimal,  // packed decimal, (digits + decimals + 2) / 2 bytes (see record.h)
  Group,    // an overlay of the fields inside it; not stored
};

// What a field means, for the data tool and for pictures.
enum class FieldRole : uint8_t {
  Plain,
  DayNumber,   // a number field holding a date (dates.h)
  Secret,      // must never hold a secret in the clear: the data tool never writes it
               // out or in, and its check reports every one that is not blank
};

struct FieldDef {
  std::string name;      // without prefix: "CODE"
  FieldType type;
  int offset;            // byte offset in the record
  int size;              // bytes
  int digits = 0;        // DECIMAL: digits before the point
  int decimals = 0;      // DECIMAL: digits after the point
  FieldRole role = FieldRole::Plain;
};

// The field's type as the layout tables write it: "STRING(8)", "DECIMAL(11,2)",
// "LONG", "GROUP(90)".
std::string typeName(const FieldDef& f);

struct KeyDef {
  std::string name;                 // without prefix: "VEND_KEY"
  std::vector<int> fields;          // indexes into FileDef::fields, compared in order
  bool unique = false;              // refuse a second record with the same value (error 40)
  bool blanksLeftOut = false;       // a record whose key fields are all blank or zero is not indexed
};

// A column kept beside a file's records, outside the record buffer: the record
// layout stays the exact bytes other programs know, while the file can hold what
// those bytes cannot (a password's hash). A new record starts with it blank (''
// or 0); a rewrite of the record leaves it alone; it goes with its record when
// the record is deleted. The data tool neither exports nor imports it.
struct SideColumnDef {
  std::string name;        // the column's name, distinct from every field's
  bool integer = false;    // INTEGER (0 when blank); otherwise TEXT ('' when blank)
  std::string meaning;     // one line for the schema documentation
};

// Where a file's path is taken from.
enum class FileBase : uint8_t {
  DriveRoot,   // under the drive root (zeph --root DIR): MENU/DATA/VENDORS.DAT
  CurrentDir,  // the process's current directory: USER_.DAT, TagFile_.DAT
};

struct FileDef {
  std::string name;        // "VENDORS": the file's name in messages and in the data tool
  std::string prefix;      // "VEN"
  std::string path;        // "MENU/DATA/VENDORS.DAT", relative to `base`
  FileBase base = FileBase::DriveRoot;
  std::string ownerId;     // given to the manager when the file is created and opened
  bool creatable = true;   // may the program create it when it is missing
  bool reuse = true;       // space of deleted records is reused (record numbers may come back)
  bool ownerOnly = false;  // created readable and writable by its owner alone (mode 0600)
  int recordSize = 0;
  std::vector<FieldDef> fields;
  std::vector<KeyDef> keys;
  std::vector<SideColumnDef> sideColumns;

  // Index of the field `name` (without prefix, case-insensitive), or -1. The
  // search starts at `from` and goes round: a caller that looks the fields up
  // in their order finds each at the first place it looks.
  int fieldIndex(std::string_view name, int from = 0) const;
  // Index of the key `name` (with or without "PREFIX:" or "PREFIX."), or -1.
  int keyIndex(std::string_view name) const;
  // Index of the side column `name` (case-insensitive), or -1.
  int sideColumnIndex(std::string_view name) const;
  // Empty when the layout is consistent: every stored field has its type's size
  // and lies inside the record, stored fields neither overlap nor leave gaps and
  // add up to recordSize, GROUPs lie inside the record, keys name stored
  // fields, and side columns have names of their own. Otherwise a sentence
  // naming the first problem found.
  std::string layoutProblem() const;
};

}  // namespace rt
