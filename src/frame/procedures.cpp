/*
 * Finds a procedure by exact name, returning null when none matches.
 */
#include "frame/procedures.h"

namespace zeph {

Procedure findProcedure(std::string_view name) {
  for (const NamedProcedure& p : procedureTable())
    if (p.name == name) return p.proc;
  return nullptr;
}

}  // namespace zeph
