// Procedures called by name: a menu choice, a form's code lookup or a hot key
// finds the procedure behind a name here, so no layer below the program and no
// subsystem includes another subsystem to call it. The program puts its table in
// force at start (program/procedure_table.h: each subsystem's procedures are one
// row there). A name with no row is a procedure this build does not have yet; the
// caller says so to the user instead of failing.
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace zeph {

using Procedure = void (*)();

struct NamedProcedure {
  std::string_view name;   // as the procedures call it: "VENDOR", "REPORTX"
  Procedure proc;
};

// Puts `table` in force as the procedures callable by name (empty until then).
// The table must outlive every call; the program's is a static array.
void setProcedureTable(std::span<const NamedProcedure> table);

// The procedure of that name (upper case, as written), or nullptr when this build has none.
Procedure findProcedure(std::string_view name);

// Puts `proc` in place of the table's procedure of that name until it is set
// back with nullptr (tests run a menu over procedures of their own this way).
void overrideProcedure(std::string_view name, Procedure proc);

}  // namespace zeph
