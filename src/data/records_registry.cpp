/*
 * Gathers the definitions into one list and finds them by name. The first lookup builds every
 * definition not yet built; the pointers handed out refer to those shared objects, so callers must
 * not delete them.
 */
#include <cctype>

#include "data/records_defs.h"

namespace data {

const std::vector<const rt::FileDef*>& allFileDefs() {
  static const std::vector<const rt::FileDef*> all = {
      &vendorsDef(), &orderapDef(), &paymentpDef(), &productsDef(), &taxcodeDef(),
      &netcodeDef(), &shipDef(),    &infoDef(),     &adsDef(),      &controlDef(),
      &prnCtlDef(),  &tagFileDef(), &userDef(),     &accessDef(),   &passDef(),
  };
  return all;
}

const rt::FileDef* findFileDef(std::string_view name) {
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // toupper is undefined for negative values other than EOF, hence the casts to unsigned char.
    for (size_t i = 0; i < a.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(a[i])) !=
          std::toupper(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  };
  for (const rt::FileDef* d : allFileDefs())
    if (same(d->name, name)) return d;
  return nullptr;
}

bool isLogonFile(const rt::FileDef& def) {
  return def.name == userDef().name || def.name == accessDef().name || def.name == passDef().name;
}

}  // namespace data
