// Layouts of the program's own files: the printer-control file (PrnCtl_), the tag
// file (TagFile_) and the logon files (USER_, ACCESS_, PASS_). The tag file lives
// in the process's current directory; the logon files in the company's logon
// directory (settings::kLogonDirectory), where a user cannot bring a USER_ of
// their own by starting the program elsewhere. The logon files are created for
// their owner alone.
#include "data/file_settings.h"
#include "data/records_defs.h"
#include "data/records_layout.h"

namespace data {
using namespace layout;

namespace {

rt::FileDef makePrnCtl() {
  rt::FileDef d;
  d.name = "PRNCTL_";
  d.prefix = "PC_";
  d.path = "MENU/PRNCTL_.DAT";
  d.ownerId = settings::kBusinessOwnerId;
  d.recordSize = 606;
  // The 19 codes follow one another from offset 36, 30 bytes each; code number k
  // is the field at 36 + 30 * (k - 1). The groups overlay them.
  d.fields = {
      text("NAME", 0, 32),
      text("PORT", 32, 4),
      group("CPI", 36, 90),
      text("CPI_10", 36, 30),
      text("CPI_12", 66, 30),
      text("CPI_15", 96, 30),
      group("LPI", 126, 60),
      text("LPI_6", 126, 30),
      text("LPI_8", 156, 30),
      group("BOLD", 186, 60),
      text("BOLDON", 186, 30),
      text("BOLDOFF", 216, 30),
      group("ITALICS", 246, 60),
      text("ITALICSON", 246, 30),
      text("ITALICSOFF", 276, 30),
      group("UNDERLINE", 306, 60),
      text("UNDERLINEON", 306, 30),
      text("UNDERLINEOFF", 336, 30),
      group("CUSTOM", 366, 240),
      text("CUSTOM1", 366, 30),
      text("CUSTOM2", 396, 30),
      text("CUSTOM3", 426, 30),
      text("CUSTOM4", 456, 30),
      text("CUSTOM5", 486, 30),
      text("CUSTOM6", 516, 30),
      text("CUSTOM7", 546, 30),
      text("CUSTOM8", 576, 30),
  };
  d.keys = {key(d.fields, "NAMEKEY", {"NAME"}, kUnique)};
  return d;
}

rt::FileDef makeTagFile() {
  rt::FileDef d;
  d.name = "TAGFILE_";
  d.prefix = "TF_";
  d.path = std::string(settings::kTagFileName);
  d.base = rt::FileBase::CurrentDir;
  d.recordSize = 15;   // no owner id
  d.fields = {
      longField("USR", 0),
      shortField("TBL", 4),
      longField("PTR", 6),
      text("VAL", 10, 5),
  };
  d.keys = {
      key(d.fields, "PTRKEY", {"USR", "TBL", "PTR"}, kUnique),
      key(d.fields, "VALKEY", {"USR", "TBL", "VAL"}, kDuplicates),
  };
  return d;
}

rt::FieldDef secret(rt::FieldDef f) {
  f.role = rt::FieldRole::Secret;
  return f;
}

rt::FileDef logonFile(const char* name, const char* prefix, const char* file, int size) {
  rt::FileDef d;
  d.name = name;
  d.prefix = prefix;
  d.path = std::string(settings::kLogonDirectory) + "/" + file;
  d.base = rt::FileBase::DriveRoot;
  d.ownerOnly = true;
  d.ownerId = settings::kLogonOwnerId;
  d.recordSize = size;
  return d;
}

rt::FileDef makeUser() {
  rt::FileDef d = logonFile("USER_", "U_", "USER_.DAT", 50);
  d.fields = {
      shortField("SEQNO", 0),
      text("LNAME", 2, 25),
      text("FNAME", 27, 15),
      secret(text("PASSWORD", 42, 8)),
  };
  // The password's hash. PASSWORD stays blank: a password another program wrote
  // there in the clear counts only while no hash is set, and the logon then
  // replaces it by its hash.
  d.sideColumns = {{"PASSHASH", false, "the password's salted hash (yescrypt); PASSWORD stays blank"}};
  d.keys = {
      key(d.fields, "SEQNOKEY", {"SEQNO"}, kUnique | kBlanksLeftOut),
      key(d.fields, "NAMEKEY", {"LNAME", "FNAME"}, kUnique | kBlanksLeftOut),
  };
  return d;
}

rt::FileDef makeAccess() {
  rt::FileDef d = logonFile("ACCESS_", "A_", "ACCESS_.DAT", 4);
  d.fields = {
      shortField("U_SEQNO", 0),
      shortField("D_SEQNO", 2),
  };
  d.keys = {
      key(d.fields, "U_D_KEY", {"U_SEQNO", "D_SEQNO"}, kUnique | kBlanksLeftOut),
      key(d.fields, "D_U_KEY", {"D_SEQNO", "U_SEQNO"}, kUnique | kBlanksLeftOut),
  };
  return d;
}

rt::FileDef makePass() {
  rt::FileDef d = logonFile("PASS_", "P_", "PASS_.DAT", 6);
  d.fields = {
      longField("KEYNO", 0),
      shortField("USERNO", 4),
  };
  d.keys = {key(d.fields, "KEY", {"KEYNO"}, kUnique | kBlanksLeftOut)};
  return d;
}

rt::FileDef& tagFileDefMutable() {
  static rt::FileDef d = makeTagFile();
  return d;
}

}  // namespace

const rt::FileDef& prnCtlDef() { static const rt::FileDef d = makePrnCtl(); return d; }
const rt::FileDef& tagFileDef() { return tagFileDefMutable(); }
const rt::FileDef& userDef() { static const rt::FileDef d = makeUser(); return d; }
const rt::FileDef& accessDef() { static const rt::FileDef d = makeAccess(); return d; }
const rt::FileDef& passDef() { static const rt::FileDef d = makePass(); return d; }

void setTagFilePath(std::string_view path) { tagFileDefMutable().path = std::string(path); }

}  // namespace data
