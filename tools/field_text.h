// The text form of record fields in the data tool's CSV: what export writes and
// import reads back, so that every value survives a round trip unchanged.
//
//  - STRING: UTF-8 text; trailing blanks are dropped on export. On import every
//    character must exist in code page 437 and the text must fit the field.
//  - BYTE, SHORT, LONG and DECIMAL(i,0): plain integers ("-12"). DECIMAL(i,d):
//    plain decimals, exported with exactly d decimal places ("1234.50"); import
//    takes at most d decimal places and at most i digits before the point.
//  - REAL: the shortest decimal form that reads back as the same number.
//  - Day numbers: YYYY-MM-DD, empty for 0. Import also reads YYYYMMDD (eight
//    digits, as spreadsheets write dates; one that is no real date is refused).
//    A stored day number before 1801-01-01 or after 9999-12-31 (possible only
//    through other programs) is written as "#" and the number ("#-5",
//    "#20240101") and read back so; a plain whole number outside the dates that
//    is not eight digits long is read as a day number too.
//  - Text: no control byte but tab. Export writes the control bytes that other
//    programs may have stored as their code page 437 glyphs (0x01 as ☺), which
//    import reads back as the same bytes.
//  - An empty value is blank or zero.
#pragma once
#include <string>
#include <string_view>

#include "runtime/record.h"

namespace fieldtext {

std::string format(const rt::Record& rec, int field);
// Sets the field from its text form. Empty on success, else why the text does not
// fit the field (the field is then unchanged).
std::string parse(rt::Record& rec, int field, std::string_view text);
// As parse, for a value as stored in a data file (its text as the storage keeps
// it, control bytes allowed; a NUL is not, since other programs read it as the
// end of the text).
std::string checkStored(rt::Record& rec, int field, std::string_view text);

// A value for a message: in double quotes, control bytes and broken UTF-8
// escaped (\x00, \t), cut after 60 characters with the whole length said.
std::string quoted(std::string_view text);

}  // namespace fieldtext
