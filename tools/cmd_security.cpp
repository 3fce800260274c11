// zeph-data security [on|off]: the company's logon and access checks.
//
// The switch is CONTROL record 1's side column SECURITY (1 on); the program
// reads it at start and then asks every station to log on. Without an argument
// the command says whether it is on. "on" is refused while nobody could log on
// (no user of a number above 0, nor the master logon, with a password hash),
// so that switching it on never locks the company out; "off" always works.
#include <cstdio>
#include <string>

#include "commands.h"
#include "data/records_defs.h"
#include "runtime/errors.h"
#include "runtime/password_hash.h"
#include "tool_files.h"

namespace {

int fail(const std::string& message) {
  complain(message);
  return kExitFailed;
}

// Users who could log on: a number above 0 or -1, and a password hash.
int usersWhoCanLogOn(std::string& error) {
  ToolFile users(data::userDef()), access(data::accessDef());
  if (!dataFileExists(users.def()) || !dataFileExists(access.def())) return 0;
  error = users.open(rt::OpenMode::Shared);
  if (!error.empty()) return 0;
  const int seqno = users.def().fieldIndex("SEQNO");
  int count = 0;
  users.file().set(rt::kRecordOrder);
  for (users.file().next(); rt::errorCode() == 0; users.file().next()) {
    const int64_t number = users.rec().getInt(seqno);
    std::string hash;
    users.file().getSide(data::side::UserPassHash, hash);
    if ((number > 0 || number == -1) && rt::looksLikePasswordHash(hash)) ++count;
  }
  rt::clearError();
  return count;
}

}  // namespace

int cmdSecurity(const CommandLine& cl) {
  const std::string want = cl.args.empty() ? "" : cl.args[0];
  if (!want.empty() && want != "on" && want != "off") {
    complain("security takes on, off or nothing (to say which it is)");
    return kExitUsage;
  }
  if (want == "on") {
    std::string error;
    const int able = usersWhoCanLogOn(error);
    if (!error.empty()) return fail(error);
    if (able == 0)
      return fail("nobody could log on: add a user with a password first (zeph-data user add NAME)");
  }
  ToolFile control(data::controlDef());
  std::string error = control.open(rt::OpenMode::Shared);
  if (!error.empty()) return fail(error);
  control.file().get(int64_t{1});
  if (rt::errorCode() == rt::RecordNotFound) return fail("CONTROL has no heading record; run zeph-data init first");
  if (rt::errorCode() != 0) return fail("cannot read CONTROL: " + lastError());
  if (want.empty()) {
    std::string on;
    control.file().getSide(data::side::ControlSecurity, on);
    std::printf("Logon and access checks are %s\n", on == "1" ? "on" : "off");
    return kExitOk;
  }
  control.file().putSide(data::side::ControlSecurity, want == "on" ? "1" : "0");
  if (rt::errorCode() != 0) return fail("cannot write CONTROL: " + lastError());
  std::printf("Logon and access checks are %s%s\n", want.c_str(),
              want == "on" ? ": every station asks for a name and password at its next start" : "");
  return kExitOk;
}
