// The record buffer: the exact byte layout of one record of a file, with typed
// views of its fields. A file's buffer is an object named by its prefix (VEN),
// whose members are named by the fields (VEN.CODE), so procedures read and write
// fields the way the layout tables name them.
//
// Byte forms (the platform's own choice, fixed here):
//  - STRING: code page 437 bytes, blank-padded; reading gives all n bytes.
//  - SHORT, LONG: little-endian two's complement; REAL: little-endian IEEE double.
//  - DECIMAL(i,d): (i + d + 2) / 2 bytes of packed BCD, big-endian digits, the
//    first nibble the sign (0x0 positive, 0xD negative), the remaining nibbles
//    the digits of the value scaled by 10^d, right-aligned. At most 18 digits.
//  - Dates are day numbers: 1 is 1 January 1801, 0 means no date (dates.h).
//
// Values that do not fit a field saturate: a DECIMAL(5,2) given 123456.78 holds
// 99999.99, a BYTE given 300 holds 255, a SHORT given -40000 holds -32768. (Keeping
// the low digits instead would turn an overflowing amount into a plausible wrong
// one.) Text longer than a STRING is cut at its width. Reading tolerates any bytes:
// a nibble above 9 reads as 9, a sign nibble of 0xB or 0xD is negative.
//
// Text forms (getString/setFromText on number fields, for the data tool): plain
// decimals with a '.' and as many decimals as the field has ("-12.50"), REAL with
// up to 15 significant digits.
//
// CLEAR: Blank sets STRINGs to blanks and numbers to 0; Lowest sets STRINGs to
// 0x00 bytes and numbers to their smallest value; Highest STRINGs to 0xFF bytes and
// numbers to their largest value. The record-file manager positions a SET on a
// lowest or highest value before the first or after the last record.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/file_def.h"

namespace rt {

enum class ClearTo { Blank, Lowest, Highest };

// A definition given by the function that makes it (data::vendorsDef). A buffer
// or file given one makes the definition, its bytes and its views' fields at
// its first use rather than at the program's start: the program-wide buffers
// are many, and a run uses few of them (the viewer none). Like all buffers they
// belong to the program's one thread: making one is not guarded.
using FileDefSource = const FileDef& (*)();

class FieldView;

class Record {
 public:
  explicit Record(const FileDef& def);
  explicit Record(FileDefSource source);
  Record(const Record&) = delete;             // views point into the buffer
  Record& operator=(const Record&) = delete;
  virtual ~Record() = default;

  const FileDef& def() const { ready(); return *def_; }
  uint8_t* data() { ready(); return bytes_.data(); }
  const uint8_t* data() const { ready(); return bytes_.data(); }
  int size() const { ready(); return static_cast<int>(bytes_.size()); }

  // Whole-record copies: history lists, saved records, comparisons.
  std::vector<uint8_t> bytes() const { ready(); return bytes_; }
  void assign(const std::vector<uint8_t>& b);  // sizes must match
  bool sameAs(const std::vector<uint8_t>& b) const { ready(); return b == bytes_; }

  // CLEAR: blanks and zeros, or every field at its lowest or highest value.
  void clear(ClearTo to = ClearTo::Blank);

  // Generic field access by index (the data tool, storage). Numbers as scaled
  // integers for DECIMAL (value * 10^d), plain integers otherwise; REAL as double.
  // A STRING read as a number is parsed as one (0 when it is not a number).
  std::string getString(int field) const;     // STRING, GROUP: all n bytes; numbers: text form
  void setString(int field, std::string_view v);  // numbers: parsed (0 when not a number)
  int64_t getInt(int field) const;            // BYTE SHORT LONG DECIMAL(scaled); REAL truncated
  void setInt(int field, int64_t v);
  double getReal(int field) const;            // any number field, unscaled
  void setReal(int field, double v);          // any number field; rounds half away from 0
  bool isBlank(int field) const;              // blank text or zero number (GROUP: every field in it)
  // Sets a field from its text form; false (field unchanged) when the text is not a
  // number of this field or does not fit it. STRINGs take any text that fits.
  bool setFromText(int field, std::string_view text);

 private:
  friend class FieldView;
  void ready() const {
    if (!def_) make();
  }
  void make() const;  // the definition, the blank bytes, the views' fields
  // The field `name`'s index, looked for first after the one found last: a
  // record's field views are made in the fields' order. -1 when there is none.
  int viewIndex(std::string_view name) const;

  mutable const FileDef* def_ = nullptr;
  FileDefSource source_ = nullptr;
  mutable std::vector<uint8_t> bytes_;
  mutable int nextView_ = 0;
  // The views made before the definition, in order, waiting for their fields.
  FieldView* firstWaiting_ = nullptr;
  FieldView* lastWaiting_ = nullptr;
};

// Packed decimal of `size` bytes (record.h's byte form), as a scaled integer.
int64_t unpackDecimal(const uint8_t* bytes, int size);
void packDecimal(uint8_t* bytes, int size, int64_t scaled);   // caller keeps it in range
// The largest scaled value a DECIMAL field holds (10^(i+d) - 1, at most 18 digits).
int64_t decimalLimit(const FieldDef& f);
// The smallest and largest value a numeric field's type holds (BYTE 0..255,
// SHORT, LONG, DECIMAL ±decimalLimit); 0 for the other types.
int64_t fieldMin(const FieldDef& f);
// Whether `r` is left out of key `k`: the key leaves blank records out and every
// one of its fields is blank (or zero) in `r`.
bool leftOutOfKey(const KeyDef& k, const Record& r);
int64_t fieldMax(const FieldDef& f);

// Typed views, members of a file's buffer struct: `StringField CODE{*this, "CODE"};`
// A buffer whose definition has no such field is a programming error: the
// program stops with a message when the buffer is first used.
class FieldView {
 public:
  FieldView(Record& r, std::string_view name);
  // A copy (a form's binding) views the same field of the same buffer.
  FieldView(const FieldView& o) : rec_(o.rec_), name_(o.name_), index_(o.index_) {}
  FieldView& operator=(const FieldView&) = delete;
  int index() const {
    if (index_ < 0) resolve();
    return index_;
  }
  Record& record() const { return *rec_; }
  const FieldDef& def() const { return rec_->def().fields[index()]; }
 protected:
  Record* rec_;
 private:
  friend class Record;
  void resolve() const;  // the buffer made; a copy made before it finds its own field
  void find() const;     // index_ from name_, or the stop
  std::string_view name_;
  FieldView* nextWaiting_ = nullptr;
  mutable int index_ = -1;
};

class StringField : public FieldView {
 public:
  using FieldView::FieldView;
  std::string get() const { return rec_->getString(index()); }   // padded
  std::string clip() const;                                      // trailing blanks removed
  operator std::string() const { return get(); }
  StringField& operator=(std::string_view v) { rec_->setString(index(), v); return *this; }
  bool operator==(std::string_view v) const { return clip() == clipped(v); }
  static std::string_view clipped(std::string_view v);
};

class IntField : public FieldView {        // BYTE, SHORT, LONG, DECIMAL(i,0)
 public:
  using FieldView::FieldView;
  int64_t get() const { return rec_->getInt(index()); }
  operator int64_t() const { return get(); }
  IntField& operator=(int64_t v) { rec_->setInt(index(), v); return *this; }
};

class DecimalField : public FieldView {    // DECIMAL(i,d), REAL
 public:
  using FieldView::FieldView;
  double get() const { return rec_->getReal(index()); }
  int64_t scaled() const { return rec_->getInt(index()); }        // value * 10^d
  void setScaled(int64_t v) { rec_->setInt(index(), v); }
  operator double() const { return get(); }
  DecimalField& operator=(double v) { rec_->setReal(index(), v); return *this; }
};

}  // namespace rt
