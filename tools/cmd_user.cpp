// zeph-data user: the administrator's commands over the logon files.
//
//   add NAME [--number N]   a new user (number N, or the next after the highest),
//                           with a password (password_input.h)
//   passwd NAME             a new password for the user
//   master [remove]         the master logon's password (its record, number -1,
//                           without a name), or no master logon at all
//   grant NAME LEVEL        an access record (1 to 32767)
//   revoke NAME LEVEL       takes one away
//   list                    every user: number, name, password set or not, levels
//   remove NAME             the user, their access records and pass-on keys
//
// NAME is one argument ("Ann Smith": first name, a blank, last name), split as
// the logon window splits it (data/records_user_name.h); a name longer than the
// name fields is refused, never cut. Only hashes are stored (PASSHASH), and
// PASSWORD is left blank; a password in the clear is listed as such. USER_ and
// ACCESS_ are created (mode 0600) by the first add or master.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "data/records_defs.h"
#include "data/records_user_name.h"
#include "password_input.h"
#include "runtime/cp437.h"
#include "runtime/errors.h"
#include "runtime/password_hash.h"
#include "tool_files.h"
#include "transaction.h"

namespace {

// The SEQNO of the master logon's record. That record has no name, so it is found by this number,
// and any number below it, like 0, is reserved.
constexpr int kMaster = -1;
// The largest value a signed 16-bit field holds; it bounds user numbers and access levels alike.
constexpr int64_t kHighestNumber = 32767;   // SHORT
constexpr double kHoldSeconds = 5;          // a station storing a hash at its logon

int fail(const std::string& message) {
  complain(message);
  return kExitFailed;
}

// A logon file opened shared (stations may have it open), created when missing
// and `create`.
std::string openLogon(ToolFile& f, bool create) {
  // With create false a missing file is left missing, and the message of open() goes back to the
  // caller.
  if (create && !dataFileExists(f.def())) {
    std::string error = f.create();
    if (!error.empty()) return error;
    // create() leaves the file open, so it is closed here and opened again below in the shared
    // mode that stations need.
    f.file().close();
  }
  return f.open(rt::OpenMode::Shared);
}

int field(const ToolFile& f, const char* name) { return f.def().fieldIndex(name); }

// NAME in code page 437, split; the message when it cannot be a user's name.
std::string parseName(const std::string& utf8, data::UserName& name) {
  // The conversion is checked by turning the result back into UTF-8. A character outside code page
  // 437, such as the euro sign, does not come back the same and the name is refused instead of
  // being stored altered.
  const std::string cp = rt::cp437::fromUtf8(utf8);
  if (rt::cp437::toStorageUtf8(cp) != utf8)
    return "the name \"" + utf8 + "\" has characters the data files cannot hold";
  // The bytes are compared as unsigned char because code page 437 puts accented letters at 0x80
  // and above; as signed chars they would be negative and count as control characters.
  for (unsigned char c : cp)
    if (c < 0x20 || c == 0x7F) return "the name has control characters";
  const std::optional<data::UserName> n = data::splitUserName(cp);
  if (!n) return "the name \"" + utf8 + "\" is too long: at most 15 characters of first name and 25 of last name";
  if (n->last.empty()) return "the name is empty";
  // The caller's name is assigned only here, after all checks have passed; on a refusal it keeps
  // its old value.
  name = *n;
  return {};
}

// Turns the stored halves of a name back into one UTF-8 text for messages; the record itself stays
// in code page 437.
std::string shownName(const data::UserName& n) {
  return rt::cp437::toStorageUtf8(data::joinUserName(n.first, n.last));
}

// Positions USER_ on the user of that name; false when there is none.
bool findByName(ToolFile& users, const data::UserName& n) {
  // NAMEKEY is looked up from the record buffer, so both halves of the name must be set before
  // get(). Whatever the buffer held before is lost, and on success it holds the user found.
  users.rec().clear();
  users.rec().setString(field(users, "LNAME"), n.last);
  users.rec().setString(field(users, "FNAME"), n.first);
  users.file().get(users.def().keyIndex("NAMEKEY"));
  return rt::errorCode() == rt::NoError;
}

// Works like findByName, but through SEQNOKEY. It too overwrites the record buffer, so a caller
// adding a record has to fill the fields after this call.
bool findByNumber(ToolFile& users, int64_t number) {
  users.rec().clear();
  users.rec().setInt(field(users, "SEQNO"), number);
  users.file().get(users.def().keyIndex("SEQNOKEY"));
  return rt::errorCode() == rt::NoError;
}

// Opens USER_ and finds NAME's user (a number above 0: the others never log on).
std::string openUser(ToolFile& users, const std::string& arg, data::UserName& name, int64_t& number) {
  // Each step runs only while error is empty. On success USER_ is open and positioned on the user,
  // which storeHash relies on; an empty string means success.
  std::string error = parseName(arg, name);
  if (error.empty()) error = openLogon(users, false);
  if (!error.empty()) return error;
  if (!findByName(users, name)) return "no user is called \"" + shownName(name) + "\" (zeph-data user list)";
  number = users.rec().getInt(field(users, "SEQNO"));
  if (number <= 0) return "\"" + shownName(name) + "\" has the reserved number " + std::to_string(number) +
                          " and can never log on; remove it and add the user again";
  return {};
}

// Asks for a new password and gives back its hash, or an error text. The plain password is wiped
// as soon as the hash is made, also when hashing fails, so callers handle the hash alone.
std::string readHash(std::string& hash) {
  std::string password, error;
  if (!readNewPassword(password, error)) return error;
  const bool made = rt::hashPassword(password, hash);
  rt::wipeSecret(password);
  return made ? std::string() : "the password could not be hashed";
}

// Sets the current user record's hash and blanks PASSWORD, as one unit, with
// the record held (a station may be replacing a clear password at its logon).
std::string storeHash(ToolFile& users, const std::string& hash) {
  rt::RecordFile& f = users.file();
  // The record number is kept because the record is read again below. Between the lookup and this
  // point an administrator may have spent a while typing, and a station may have changed the
  // record; put() must write back its present contents.
  const int64_t record = f.pointer();
  f.hold(kHoldSeconds);
  f.get(record);
  if (rt::errorCode() != 0) return "cannot hold the user's record: " + lastError();
  Transaction unit(f);
  if (rt::errorCode() != 0) return "cannot write USER_: " + lastError();
  f.putSide(data::side::UserPassHash, hash);
  users.rec().setString(field(users, "PASSWORD"), "");
  // Each step runs only if the one before it succeeded, so commit() is reached only when both the
  // hash and the blank PASSWORD are written.
  if (rt::errorCode() == 0) f.put();
  if (rt::errorCode() == 0) unit.commit();
  // The error text is taken before release(), so that the message is about the write and not about
  // letting go of the record.
  const std::string error = rt::errorCode() == 0 ? std::string() : "cannot write USER_: " + lastError();
  f.release();
  return error;
}

// Reads the last record in SEQNOKEY order and adds one; gaps are not filled. Numbers 1, 2 and 12
// give 13. An empty file, or one with just the master logon at -1, gives 1. After 32767 it returns
// 32768, which add() refuses.
int64_t nextNumber(ToolFile& users) {
  users.file().set(users.def().keyIndex("SEQNOKEY"));
  users.file().previous();
  const int64_t highest = rt::errorCode() == 0 ? users.rec().getInt(field(users, "SEQNO")) : 0;
  rt::clearError();
  return highest < 1 ? 1 : highest + 1;
}

// All refusals that need no password (a bad or taken name, a bad or taken number) come before
// readHash, so nobody types a password twice for nothing.
int add(const CommandLine& cl) {
  if (cl.args.size() != 2) return fail("usage: zeph-data user add NAME [--number N]");
  data::UserName name;
  std::string error = parseName(cl.args[1], name);
  if (!error.empty()) return fail(error);
  ToolFile users(data::userDef()), access(data::accessDef());
  // ACCESS_ is opened here just so that it exists from the first user on; add() writes no record
  // to it.
  if (!(error = openLogon(users, true)).empty() || !(error = openLogon(access, true)).empty()) return fail(error);
  if (findByName(users, name)) return fail("\"" + shownName(name) + "\" is a user already");
  int64_t number = 0;
  if (auto n = cl.option("number")) {
    char* end = nullptr;
    number = std::strtoll(n->c_str(), &end, 10);
    // An empty text needs its own test, since strtoll then stops at the end of the string as if
    // all was read. *end catches trailing text such as 12x, and a number too large for strtoll
    // comes back as its maximum and fails the range test.
    if (n->empty() || *end || number < 1 || number > kHighestNumber)
      return fail("--number " + *n + ": a user number is 1 to 32767 (0 and below are reserved)");
    if (findByNumber(users, number)) return fail("user number " + *n + " is taken");
  } else {
    number = nextNumber(users);
    if (number > kHighestNumber) return fail("every user number up to 32767 is taken; give one with --number");
  }
  std::string hash;
  if (!(error = readHash(hash)).empty()) return fail(error);
  // The unit starts after the password has been typed, so no transaction stays open while the
  // command waits for input. It joins the record and its hash: a user is not left on file without
  // a password when the hash cannot be written.
  Transaction unit(users.file());
  users.rec().clear();
  users.rec().setInt(field(users, "SEQNO"), number);
  users.rec().setString(field(users, "LNAME"), name.last);
  users.rec().setString(field(users, "FNAME"), name.first);
  users.file().add();
  // The hash is a side column of the record just added, so add() has to come first.
  if (rt::errorCode() == 0) users.file().putSide(data::side::UserPassHash, hash);
  if (rt::errorCode() == 0) unit.commit();
  if (rt::errorCode() != 0) return fail("cannot add the user: " + lastError());
  std::printf("Added user %lld, %s, with a password; no access levels yet (zeph-data user grant)\n",
              static_cast<long long>(number), shownName(name).c_str());
  return kExitOk;
}

// The user is looked up before the password is asked for, and the hash is stored on the record
// that openUser left current. A failure at one step skips the later ones.
int passwd(const CommandLine& cl) {
  if (cl.args.size() != 2) return fail("usage: zeph-data user passwd NAME");
  ToolFile users(data::userDef());
  data::UserName name;
  int64_t number = 0;
  std::string error = openUser(users, cl.args[1], name, number);
  std::string hash;
  if (error.empty()) error = readHash(hash);
  if (error.empty()) error = storeHash(users, hash);
  if (!error.empty()) return fail(error);
  std::printf("Set a new password for user %lld, %s\n", static_cast<long long>(number), shownName(name).c_str());
  return kExitOk;
}

// Sets, replaces or removes the master logon. Removing opens USER_ without creating it and leaves
// ACCESS_ alone; setting creates both files when they are missing.
int master(const CommandLine& cl) {
  const bool remove = cl.args.size() == 2 && cl.args[1] == "remove";
  if (cl.args.size() > 2 || (cl.args.size() == 2 && !remove)) return fail("usage: zeph-data user master [remove]");
  ToolFile users(data::userDef()), access(data::accessDef());
  std::string error = openLogon(users, !remove);
  if (error.empty() && !remove) error = openLogon(access, true);
  if (!error.empty()) return fail(error);
  const bool there = findByNumber(users, kMaster);
  // Not finding the record is a normal outcome here, so the error is cleared before the steps
  // below test errorCode().
  rt::clearError();
  if (remove) {
    if (!there) {
      std::printf("There is no master logon\n");
      return kExitOk;
    }
    users.file().remove();
    if (rt::errorCode() != 0) return fail("cannot remove the master logon: " + lastError());
    std::printf("Removed the master logon: it can no longer log on\n");
    return kExitOk;
  }
  std::string hash;
  if (!(error = readHash(hash)).empty()) return fail(error);
  // A first master password adds a record with nothing but its number, together with its hash in
  // one unit. An existing record goes to storeHash, which needs the position findByNumber left.
  if (!there) {
    users.rec().clear();
    users.rec().setInt(field(users, "SEQNO"), kMaster);
    Transaction unit(users.file());
    users.file().add();
    if (rt::errorCode() == 0) users.file().putSide(data::side::UserPassHash, hash);
    if (rt::errorCode() == 0) unit.commit();
    if (rt::errorCode() != 0) return fail("cannot add the master logon: " + lastError());
  } else if (!(error = storeHash(users, hash)).empty()) {
    return fail(error);
  }
  std::printf("Set the master logon's password\n");
  return kExitOk;
}

// Accepts a whole decimal number from 1 to 32767. "7" gives 7; "", "7a", "0" and "40000" are
// refused. The level is written even on a refusal, so it counts only when the result is true.
bool parseLevel(const std::string& text, int64_t& level) {
  char* end = nullptr;
  level = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && !*end && level >= 1 && level <= kHighestNumber;
}

int grantOrRevoke(const CommandLine& cl, bool grant) {
  const char* verb = grant ? "grant" : "revoke";
  if (cl.args.size() != 3) return fail(std::string("usage: zeph-data user ") + verb + " NAME LEVEL");
  int64_t level = 0;
  if (!parseLevel(cl.args[2], level))
    return fail("level " + cl.args[2] + ": a level is 1 to 32767 (level 0 needs no record: everybody has it)");
  ToolFile users(data::userDef()), access(data::accessDef());
  data::UserName name;
  int64_t number = 0;
  std::string error = openUser(users, cl.args[1], name, number);
  // Granting may create ACCESS_, since the first level needs somewhere to go; revoking does not,
  // as a missing file has nothing to take away.
  if (error.empty()) error = openLogon(access, grant);
  if (!error.empty()) return fail(error);
  // The same two fields serve both ways: grant adds them as a new record, revoke uses them as the
  // key value to find the record.
  access.rec().clear();
  access.rec().setInt(field(access, "U_SEQNO"), number);
  access.rec().setInt(field(access, "D_SEQNO"), level);
  const std::string who = shownName(name);
  if (grant) {
    access.file().add();
    // A level the user already has is detected by the file refusing the duplicate key, not by a
    // lookup beforehand, so two administrators granting at once cannot both succeed.
    if (rt::errorCode() == rt::DuplicateKey) return fail(who + " has level " + cl.args[2] + " already");
    if (rt::errorCode() != 0) return fail("cannot add the access record: " + lastError());
    std::printf("Granted level %lld to %s\n", static_cast<long long>(level), who.c_str());
  } else {
    access.file().get(access.def().keyIndex("U_D_KEY"));
    if (rt::errorCode() == rt::RecordNotFound) return fail(who + " has no level " + cl.args[2]);
    // remove() acts on the record get() found. It runs only after a successful read, and the test
    // below reports a failure of either step.
    if (rt::errorCode() == 0) access.file().remove();
    if (rt::errorCode() != 0) return fail("cannot remove the access record: " + lastError());
    std::printf("Revoked level %lld from %s\n", static_cast<long long>(level), who.c_str());
  }
  return kExitOk;
}

// The user's levels, lowest first.
std::vector<int64_t> levelsOf(ToolFile& access, int64_t user) {
  std::vector<int64_t> out;
  // list() leaves ACCESS_ closed when the file does not exist; the user then simply has no levels.
  if (!access.file().isOpen()) return out;
  // With the level at its lowest value, reading starts before the user's first record. For records
  // (3,2), (3,7) and (4,1), user 3 gives 2 and 7, and the loop stops at the 4.
  access.rec().clear(rt::ClearTo::Lowest);
  access.rec().setInt(field(access, "U_SEQNO"), user);
  access.file().setAtValue(access.def().keyIndex("U_D_KEY"));
  for (access.file().next(); rt::errorCode() == 0; access.file().next()) {
    if (access.rec().getInt(field(access, "U_SEQNO")) != user) break;
    out.push_back(access.rec().getInt(field(access, "D_SEQNO")));
  }
  rt::clearError();
  return out;
}

// Describes the current USER_ record, so the caller must have read it first. A usable hash is
// tested before a password in the clear, because a record may hold both; text that is no valid
// hash is told apart from no hash at all.
std::string passwordState(ToolFile& users) {
  std::string hash;
  users.file().getSide(data::side::UserPassHash, hash);
  const bool clear = !users.rec().isBlank(field(users, "PASSWORD"));
  if (rt::looksLikePasswordHash(hash)) return clear ? "set (and one in the clear: zeph-data check)" : "set";
  if (clear) return "IN THE CLEAR: set a new one (zeph-data user passwd)";
  return hash.empty() ? "none: cannot log on" : "unreadable hash: set a new one";
}

int list(const CommandLine& cl) {
  if (cl.args.size() != 1) return fail("usage: zeph-data user list");
  ToolFile users(data::userDef()), access(data::accessDef());
  std::string error = openLogon(users, false);
  if (!error.empty()) return fail(error);
  // A missing ACCESS_ is no error: the users are listed with a dash for their levels.
  if (dataFileExists(access.def()) && !(error = access.open(rt::OpenMode::Shared)).empty()) return fail(error);
  std::printf("%6s  %-41s  %-10s  %s\n", "NUMBER", "NAME", "LEVELS", "PASSWORD");
  int count = 0;
  users.file().set(rt::kRecordOrder);
  // The first pass notes just the number and position of each record; the second reads them again
  // in sorted order. Users sharing a number come out in record order.
  std::vector<std::pair<int64_t, int64_t>> order;   // (number, record) by number
  for (users.file().next(); rt::errorCode() == 0; users.file().next())
    order.emplace_back(users.rec().getInt(field(users, "SEQNO")), users.file().pointer());
  rt::clearError();
  std::sort(order.begin(), order.end());
  for (const auto& [number, record] : order) {
    users.file().get(record);
    // A record that can no longer be read, for example one removed since the first pass, is left
    // out of the list and of the count.
    if (rt::errorCode() != 0) continue;
    std::string shown = number == kMaster
                            ? "(master logon)"
                            : rt::cp437::toStorageUtf8(data::joinUserName(users.rec().getString(field(users, "FNAME")),
                                                                          users.rec().getString(field(users, "LNAME"))));
    if (number == 0 || number < kMaster) shown += "  (reserved number: never logs on)";
    std::string levels;
    for (int64_t l : levelsOf(access, number)) levels += (levels.empty() ? "" : ",") + std::to_string(l);
    std::printf("%6lld  %-41s  %-10s  %s\n", static_cast<long long>(number), shown.c_str(),
                levels.empty() ? "-" : levels.c_str(), passwordState(users).c_str());
    ++count;
  }
  std::printf("%d user%s\n", count, count == 1 ? "" : "s");
  return kExitOk;
}

// Deletes every record of `f` for which `mine` holds, as one unit; the count or -1.
template <class Mine>
int64_t removeWhere(ToolFile& f, Mine mine) {
  // The record numbers are collected first and deleted afterwards, so that deleting does not
  // disturb the reading. With no match the unit is empty and the result is 0. A failed step
  // returns -1 without reaching commit().
  std::vector<int64_t> records;
  f.file().set(rt::kRecordOrder);
  for (f.file().next(); rt::errorCode() == 0; f.file().next())
    if (mine(f.rec())) records.push_back(f.file().pointer());
  rt::clearError();
  Transaction unit(f.file());
  for (int64_t r : records) {
    f.file().get(r);
    if (rt::errorCode() == 0) f.file().remove();
    if (rt::errorCode() != 0) return -1;
  }
  unit.commit();
  return rt::errorCode() == 0 ? static_cast<int64_t>(records.size()) : -1;
}

// Does not go through openUser, which turns away numbers of 0 and below: a user with a reserved
// number must be removable, as that function's message advises.
int removeUser(const CommandLine& cl) {
  if (cl.args.size() != 2) return fail("usage: zeph-data user remove NAME");
  data::UserName name;
  std::string error = parseName(cl.args[1], name);
  ToolFile users(data::userDef()), access(data::accessDef()), keys(data::passDef());
  if (error.empty()) error = openLogon(users, false);
  if (!error.empty()) return fail(error);
  if (!findByName(users, name)) return fail("no user is called \"" + shownName(name) + "\" (zeph-data user list)");
  const int64_t number = users.rec().getInt(field(users, "SEQNO"));
  const int64_t record = users.file().pointer();
  // Access records and keys first: a user added later with the same number must
  // not inherit them.
  int64_t levels = 0, passKeys = 0;
  // Each file is cleared in a unit of its own, before the user's record goes. If a step fails, the
  // user is still on file and the command can be given again. A missing file counts as 0 records.
  if (dataFileExists(access.def())) {
    if (!(error = access.open(rt::OpenMode::Shared)).empty()) return fail(error);
    levels = removeWhere(access, [&](const rt::Record& r) { return r.getInt(field(access, "U_SEQNO")) == number; });
    if (levels < 0) return fail("cannot remove the access records: " + lastError());
  }
  if (dataFileExists(keys.def())) {
    if (!(error = keys.open(rt::OpenMode::Shared)).empty()) return fail(error);
    passKeys = removeWhere(keys, [&](const rt::Record& r) { return r.getInt(field(keys, "USERNO")) == number; });
    if (passKeys < 0) return fail("cannot remove the pass-on keys: " + lastError());
  }
  users.file().get(record);
  if (rt::errorCode() == 0) users.file().remove();
  if (rt::errorCode() != 0) return fail("cannot remove the user: " + lastError());
  std::printf("Removed user %lld, %s, with %lld access record%s and %lld pass-on key%s\n",
              static_cast<long long>(number), shownName(name).c_str(), static_cast<long long>(levels),
              levels == 1 ? "" : "s", static_cast<long long>(passKeys), passKeys == 1 ? "" : "s");
  return kExitOk;
}

}  // namespace

// Reads args[0] without a check, relying on the minimum of one argument given for user in the
// commands() table. Wrong arguments to a known subcommand return kExitFailed, an unknown
// subcommand kExitUsage.
int cmdUser(const CommandLine& cl) {
  const std::string& sub = cl.args[0];
  // The table allows --number for user as a whole, so the subcommands that have no use for it are
  // sorted out here instead of ignoring it silently.
  if (cl.option("number") && sub != "add") return fail("--number goes with user add only");
  if (sub == "add") return add(cl);
  if (sub == "passwd") return passwd(cl);
  if (sub == "master") return master(cl);
  if (sub == "grant") return grantOrRevoke(cl, true);
  if (sub == "revoke") return grantOrRevoke(cl, false);
  if (sub == "list") return list(cl);
  if (sub == "remove") return removeUser(cl);
  complain("unknown user command \"" + sub + "\" (add, passwd, master, grant, revoke, list, remove)");
  return kExitUsage;
}
