/*
 * Opens the logon files and answers what the logon asks of them: whether the checks are on, who
 * may log on and which levels a user holds. Records pass through the shared buffers U_, A_ and
 * CON, so each lookup overwrites the record read before. A missing user or access record is
 * cleared with CLRERR and becomes a plain negative answer; other errors go to CHKERR. The ACCESS_
 * lookups open their file themselves, while those on USER_ rely on the caller.
 */
#include "program/logon_files.h"

#include <string>

#include "data/open_files.h"
#include "data/records.h"
#include "runtime/errors.h"
#include "services/chkerr.h"
#include "services/chkpass.h"
#include "services/globals.h"
#include "services/justify.h"
#include "services/native.h"

namespace zeph {
namespace {

// Open flags of the logon files (no procedure outside the logon uses them).
uint8_t g_userOpen = 0, g_accessOpen = 0, g_passOpen = 0;

// What a missing USER_ or ACCESS_ gets: reported, and the program ends.
constexpr uint8_t kReportMissing = 2;

// Holds references, so OPEN_ and CLOSE_ get the shared file, buffer and flag themselves and not
// copies.
struct FileOf {
  rt::RecordFile& file;
  rt::Record& record;
  uint8_t& flag;
  const char* name;   // as the messages name it
};

FileOf fileOf(LogonFile which) {
  switch (which) {
    case LogonFile::User: return {USER_, U_, g_userOpen, "User_"};
    case LogonFile::Access: return {ACCESS_, A_, g_accessOpen, "Access_"};
    case LogonFile::Pass: break;
  }
  return {PASS_FILE, P_, g_passOpen, "Pass_"};
}

std::optional<int32_t> lowestLevel(int32_t user) {
  LogonFileUse use(LogonFile::Access);
  // With every other field at its lowest, the position lies before the user's first record, and
  // next() reaches the smallest level: 3 for a user with levels 3 and 7.
  A_.clear(rt::ClearTo::Lowest);
  A_.U_SEQNO = user;
  ACCESS_.setAtValue(AccessRecord::U_D_KEY);
  ACCESS_.next();
  if (rt::errorCode() == rt::RecordNotAvailable) {
    CLRERR();
    return std::nullopt;
  }
  CHKERR("CHKPASS_/40");
  if (A_.U_SEQNO != user) return std::nullopt;   // the next user's record
  return static_cast<int32_t>(A_.D_SEQNO);
}

bool hasLevel(int32_t user, int32_t level) {
  // Refused before it goes into the key field, where narrowing to 16 bits could turn 65537 into
  // level 1.
  if (level < INT16_MIN || level > INT16_MAX) return false;   // no level of a record
  LogonFileUse use(LogonFile::Access);
  A_.clear();
  A_.U_SEQNO = user;
  A_.D_SEQNO = level;
  ACCESS_.get(AccessRecord::U_D_KEY);
  if (rt::errorCode() == rt::RecordNotFound) {
    CLRERR();
    return false;
  }
  CHKERR("CHKPASS_/50");
  return A_.U_SEQNO == user && A_.D_SEQNO == level;
}

}  // namespace

LogonFileUse::LogonFileUse(LogonFile which) : which_(which) {
  const FileOf f = fileOf(which);
  // The policy is shared by the whole program, so the change lasts for this one OPEN_ only.
  const uint8_t saved = Mem.CreatePolicy;
  Mem.CreatePolicy = which == LogonFile::Pass ? Mem.PassCreatePolicy : kReportMissing;
  OPEN_(f.file, f.flag, openedHere_, f.record, f.name, 1);
  Mem.CreatePolicy = saved;
}

LogonFileUse::~LogonFileUse() {
  const FileOf f = fileOf(which_);
  CLOSE_(f.file, f.flag, openedHere_);
}

bool companySecurityOn() {
  int32_t openedHere = 0;
  OPEN_(CONTROL, Mem.ControlOpen, openedHere, CON, "CONTROL");
  CONTROL.get(int64_t{1});
  std::string on;
  // getSide can fail as well, which is why the error code is tested again below.
  if (rt::errorCode() == rt::NoError) CONTROL.getSide(data::side::ControlSecurity, on);
  // No record 1 (no heading yet) is a company that has not switched the checks on.
  const bool result = rt::errorCode() == rt::NoError && on == "1";
  if (rt::errorCode() != rt::RecordNotFound) CHKERR("PASS_/40");
  CLOSE_(CONTROL, Mem.ControlOpen, openedHere);
  return result;
}

void installAccessRecords() { setAccessRecords({lowestLevel, hasLevel}); }

bool findMasterRecord() {
  U_.clear();
  U_.SEQNO = -1;
  USER_.get(UserRecord::SEQNOKEY);
  if (rt::errorCode() == rt::RecordNotFound) {
    CLRERR();
    return false;
  }
  CHKERR("PASS_/60");
  return true;
}

// Works on the record current in USER_, so a successful get must come first. A PASSWORD of blanks
// counts as none.
bool userHasPassword() {
  std::string hash;
  USER_.getSide(data::side::UserPassHash, hash);
  CHKERR("PASS_/70");
  return !hash.empty() || !trimBlanks(U_.PASSWORD.clip()).empty();
}

bool userMayBeLoggedOn(int32_t user) {
  // The master logon is handled first because the range test below would refuse -1.
  if (user == -1) return findMasterRecord() && userHasPassword();
  if (user <= 0 || user > INT16_MAX) return false;
  U_.clear();
  U_.SEQNO = user;
  USER_.get(UserRecord::SEQNOKEY);
  if (rt::errorCode() == rt::RecordNotFound) {
    CLRERR();
    return false;
  }
  CHKERR("PASS_/80");
  return true;
}

}  // namespace zeph
