#include "program/pass.h"

#include <optional>
#include <string>

#include "data/records.h"
#include "program/logon_files.h"
#include "program/logon_window.h"
#include "runtime/errors.h"
#include "runtime/secure_random.h"
#include "services/chkerr.h"
#include "services/globals.h"
#include "services/messages.h"
#include "services/native.h"

namespace {

constexpr int32_t kLowestKey = 10000000, kHighestKey = 99999999;

std::function<bool(int64_t&)> g_draw;

bool drawKey(int64_t& key) {
  return g_draw ? g_draw(key) : rt::secureRandom(kLowestKey, kHighestKey, key);
}

// The key after "#P" in the command tail: exactly 8 digits, in the keys' range.
std::optional<int32_t> passOnKey(const std::string& tail) {
  const size_t at = tail.find("#P");
  if (at == std::string::npos || tail.size() < at + 10) return std::nullopt;
  int32_t key = 0;
  for (size_t i = at + 2; i < at + 10; ++i) {
    if (tail[i] < '0' || tail[i] > '9') return std::nullopt;
    key = key * 10 + (tail[i] - '0');
  }
  if (tail.size() > at + 10 && tail[at + 10] != ' ') return std::nullopt;
  if (key < kLowestKey) return std::nullopt;
  return key;
}

// Reads the key's record into P_; false when it is not there.
bool findKey(int32_t key) {
  P_.clear();
  P_.KEYNO = key;
  PASS_FILE.get(PassRecord::KEY);
  if (rt::errorCode() == rt::RecordNotFound) {
    CLRERR();
    return false;
  }
  CHKERR("PASS_/150");
  return true;
}

// Step 1 of the logon: true when the command tail's key logged somebody on.
bool logOnByKey() {
  const std::optional<int32_t> key = passOnKey(COMMAND_LINE());
  if (!key) return false;
  int32_t user = 0;
  {
    zeph::LogonFileUse keys(zeph::LogonFile::Pass);
    if (!findKey(*key)) return false;
    user = static_cast<int32_t>(P_.USERNO);
    PASS_FILE.remove();   // a key logs on once
    CHKERR("PASS_/160");
  }
  zeph::LogonFileUse users(zeph::LogonFile::User);
  if (!zeph::userMayBeLoggedOn(user)) return false;
  Mem.User = user;
  return true;
}

[[noreturn]] void accessDenied() {
  PAUSEMSG_(Texts::AccessDenied);
  GODOS(1);
}

void logOn() {
  // Both files the logon and the access checks read must be there before anybody is let in.
  { zeph::LogonFileUse users(zeph::LogonFile::User); }
  { zeph::LogonFileUse access(zeph::LogonFile::Access); }
  if (Mem.PassKeyLogon && logOnByKey()) return;
  if (!Mem.LogonScreen) accessDenied();
  zeph::logonWindow();
}

void deleteOwnKey() {
  if (Mem.PassKey != 0 && findKey(Mem.PassKey)) {
    PASS_FILE.remove();
    CHKERR("PASS_/196");
  }
  Mem.PassKey = 0;
}

int32_t issueKey() {
  zeph::LogonFileUse keys(zeph::LogonFile::Pass);
  deleteOwnKey();
  for (int draw = 0; draw < kPassKeyDraws; ++draw) {
    int64_t key = 0;
    if (!drawKey(key)) break;
    P_.clear();
    P_.KEYNO = key;
    P_.USERNO = Mem.User;
    PASS_FILE.add();
    if (rt::errorCode() == rt::DuplicateKey) continue;   // another run's key: draw again
    CHKERR("PASS_/180");
    Mem.PassKey = static_cast<int32_t>(key);
    break;
  }
  return Mem.PassKey;
}

}  // namespace

void setPassKeyDraw(std::function<bool(int64_t& key)> draw) { g_draw = std::move(draw); }

int32_t PASS_(uint8_t job) {
  if (job < 1 || job > 3) {
    PAUSEMSG_("Invalid \"Job\" parameter in call to Pass_()");
    GODOS(1);
  }
  const uint8_t savedPolicy = Mem.CreatePolicy;
  Mem.CreatePolicy = Mem.PassCreatePolicy;
  int32_t result = 1;
  switch (job) {
    case 1:
      if (Mem.Security) logOn();
      break;
    case 2:
      result = Mem.Security && Mem.PassKeyLogon ? issueKey() : 0;
      break;
    case 3:
      if (Mem.Security && Mem.PassKeyLogon) {
        zeph::LogonFileUse keys(zeph::LogonFile::Pass);
        deleteOwnKey();
      }
      break;
  }
  Mem.CreatePolicy = savedPolicy;
  return result;
}
