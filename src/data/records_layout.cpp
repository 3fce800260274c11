/*
 * Turns a key's field names into positions in the file's field list; a name that matches no field
 * stops the program.
 */
#include "data/records_layout.h"

#include <cstdio>
#include <cstdlib>

namespace data::layout {

rt::KeyDef key(const std::vector<rt::FieldDef>& fields, std::string name,
               std::initializer_list<std::string_view> components, unsigned kind) {
  rt::KeyDef k;
  k.name = std::move(name);
  k.unique = (kind & kUnique) != 0;
  k.blanksLeftOut = (kind & kBlanksLeftOut) != 0;
  for (std::string_view c : components) {
    int found = -1;
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].name == c) found = static_cast<int>(i);
    if (found < 0) {
      std::fprintf(stderr, "layout fault: key %s names unknown field %.*s\n", k.name.c_str(),
                   static_cast<int>(c.size()), c.data());
      std::abort();
    }
    // Positions keep the order of the components: PAYMENTP's CUST_INV over CUS_CODE, INVOICENUM,
    // RECIEPTNUM becomes 0, 2, 1.
    k.fields.push_back(found);
  }
  return k;
}

}  // namespace data::layout
