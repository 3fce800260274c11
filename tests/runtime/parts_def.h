// A small file definition of our own for the run-time tests: every field type, a
// GROUP overlay, a unique key, duplicate keys, a two-field key and keys that leave
// blank records out.
#pragma once
#include "runtime/file_def.h"
#include "runtime/record.h"

namespace testdefs {

inline const rt::FileDef& partsDef() {
  using rt::FieldType;
  static const rt::FileDef def = [] {
    rt::FileDef d;
    d.name = "PARTS";
    d.prefix = "PAR";
    d.path = "MENU/DATA/PARTS.DAT";
    d.ownerId = "test";
    d.creatable = true;
    d.reuse = false;
    d.recordSize = 46;
    d.fields = {
        {"CODE", FieldType::String, 0, 6},
        {"LABEL", FieldType::Group, 6, 22},
        {"NAME", FieldType::String, 6, 20},
        {"QTY", FieldType::Short, 26, 2},
        {"PRICE", FieldType::Decimal, 28, 5, 7, 2},
        {"WHEN", FieldType::Long, 33, 4, 0, 0, rt::FieldRole::DayNumber},
        {"RATE", FieldType::Real, 37, 8},
        {"FLAG", FieldType::Byte, 45, 1},
    };
    d.keys = {
        {"CODE_KEY", {0}, true, false},
        {"NAME_KEY", {2}, false, false},
        {"NAME_QTY", {2, 3}, false, true},
        {"PRICE_KEY", {4}, true, true},
    };
    return d;
  }();
  return def;
}

enum PartsKey { CodeKey = 0, NameKey = 1, NameQtyKey = 2, PriceKey = 3 };

// The buffer as procedures see it: PAR.CODE, PAR.NAME ...
struct PartsRecord : rt::Record {
  PartsRecord() : rt::Record(partsDef()) {}
  rt::StringField CODE{*this, "CODE"};
  rt::StringField NAME{*this, "NAME"};
  rt::IntField QTY{*this, "QTY"};
  rt::DecimalField PRICE{*this, "PRICE"};
  rt::IntField WHEN{*this, "WHEN"};
  rt::DecimalField RATE{*this, "RATE"};
  rt::IntField FLAG{*this, "FLAG"};
};

}  // namespace testdefs
