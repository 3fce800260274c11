// The logon files of a test company (the test's current directory is the drive
// root): users with hashed or clear passwords, access records, pass-on keys, and
// reading them back. Each helper opens and closes the file it writes.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/password_hash.h"

namespace logontest {

inline std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Opens the file (created when missing and `create`), runs body, closes it. A
// missing file that is not to be created runs nothing.
template <class Fn>
void withFile(const rt::FileDef& def, Fn body, bool create = true) {
  rt::Record rec(def);
  rt::RecordFile f(def, rec);
  f.open(rt::OpenMode::Exclusive);
  if (rt::errorCode() == rt::FileNotFound) {
    if (!create) return rt::clearError();
    f.create();
  }
  ASSERT_EQ(rt::errorCode(), 0) << def.name << ": " << rt::errorText();
  body(f, rec);
  f.close();
}

// Empty USER_ and ACCESS_, as `zeph-data user` leaves them before the first user.
inline void createLogonFiles() {
  withFile(data::userDef(), [](rt::RecordFile&, rt::Record&) {});
  withFile(data::accessDef(), [](rt::RecordFile&, rt::Record&) {});
}

// The hash of a password (in capitals), made once per password for the whole
// test program: hashing is slow on purpose, and a hash fits any user.
inline const std::string& hashOf(const std::string& password) {
  static std::map<std::string, std::string> made;
  auto [at, isNew] = made.try_emplace(upper(password));
  if (isNew) {
    EXPECT_TRUE(rt::hashPassword(at->first, at->second)) << password;
  }
  return at->second;
}

enum class Password { Hashed, Clear, None };

// A user; the password is kept as the logon compares it, in capitals.
inline void addUser(int seqno, const std::string& first, const std::string& last,
                    const std::string& password, Password form = Password::Hashed) {
  withFile(data::userDef(), [&](rt::RecordFile& f, rt::Record& rec) {
    const rt::FileDef& d = data::userDef();
    rec.clear();
    rec.setInt(d.fieldIndex("SEQNO"), seqno);
    rec.setString(d.fieldIndex("FNAME"), first);
    rec.setString(d.fieldIndex("LNAME"), last);
    if (form == Password::Clear) rec.setString(d.fieldIndex("PASSWORD"), password);
    f.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    if (form == Password::Hashed) {
      f.putSide(data::side::UserPassHash, hashOf(password));
      ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
    }
  });
}

// The master logon's password (its record, number -1).
inline void setMasterPassword(const std::string& password) { addUser(-1, "", "", password); }

// Sets a hash on an existing user besides what it has.
inline void setHash(int seqno, const std::string& password) {
  withFile(data::userDef(), [&](rt::RecordFile& f, rt::Record& rec) {
    rec.clear();
    rec.setInt(data::userDef().fieldIndex("SEQNO"), seqno);
    f.get(UserRecord::SEQNOKEY);
    ASSERT_EQ(rt::errorCode(), 0);
    f.putSide(data::side::UserPassHash, hashOf(password));
  });
}

inline void grant(int user, int level) {
  withFile(data::accessDef(), [&](rt::RecordFile& f, rt::Record& rec) {
    rec.clear();
    rec.setInt(0, user);
    rec.setInt(1, level);
    f.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  });
}

struct StoredUser {
  bool found = false;
  std::string password;   // U_.PASSWORD, trailing blanks removed
  std::string hash;       // PASSHASH
};

inline StoredUser storedUser(int seqno) {
  StoredUser u;
  withFile(data::userDef(), [&](rt::RecordFile& f, rt::Record& rec) {
    rec.clear();
    rec.setInt(data::userDef().fieldIndex("SEQNO"), seqno);
    f.get(UserRecord::SEQNOKEY);
    if (rt::errorCode() != 0) return;
    u.found = true;
    u.password = rec.getString(data::userDef().fieldIndex("PASSWORD"));
    u.password.erase(u.password.find_last_not_of(' ') + 1);
    f.getSide(data::side::UserPassHash, u.hash);
  });
  return u;
}

// Pass-on keys: (key, user) of every record of PASS_, in key order.
inline std::vector<std::pair<int64_t, int64_t>> passKeys() {
  std::vector<std::pair<int64_t, int64_t>> out;
  withFile(data::passDef(), [&](rt::RecordFile& f, rt::Record& rec) {
    f.set(PassRecord::KEY);
    for (f.next(); rt::errorCode() == 0; f.next()) out.emplace_back(rec.getInt(0), rec.getInt(1));
  }, false);
  rt::clearError();
  return out;
}

inline void addPassKey(int64_t key, int64_t user) {
  withFile(data::passDef(), [&](rt::RecordFile& f, rt::Record& rec) {
    rec.clear();
    rec.setInt(0, key);
    rec.setInt(1, user);
    f.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
  });
}

}  // namespace logontest
