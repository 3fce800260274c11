// Password hashes (yescrypt) and the secure random source the logon relies on.
#include "runtime/password_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/secure_random.h"

namespace {

// A check that looked only at the first 8 characters would accept the first two wrong passwords,
// since both share TANGERIN with the right one.
TEST(PasswordHash, AHashMatchesItsPasswordWholeAndNothingElse) {
  const std::string password = "TANGERINE-42-SEVENTEEN-LONG-WORD";   // 32 characters
  std::string hash;
  ASSERT_TRUE(rt::hashPassword(password, hash));
  EXPECT_TRUE(hash.starts_with("$y$")) << hash;
  EXPECT_TRUE(rt::looksLikePasswordHash(hash));
  EXPECT_EQ(hash.find(password), std::string::npos);
  EXPECT_EQ(hash.find("TANGERIN"), std::string::npos);
  EXPECT_TRUE(rt::passwordMatches(password, hash));
  struct Case { const char* what; std::string typed; };
  const Case wrong[] = {
      {"its first 8 characters", password.substr(0, 8)},
      {"one character changed after the 8th", "TANGERINE-42-SEVENTEEN-LONG-WORX"},
      {"one character more", password + "!"},
      {"one character less", password.substr(0, 31)},
      {"in small letters", "tangerine-42-seventeen-long-word"},
      {"empty", ""},
  };
  for (const Case& c : wrong) EXPECT_FALSE(rt::passwordMatches(c.typed, hash)) << c.what;
}

// The two hashes differ and both still match, so a check must take the salt from the stored hash;
// hashing the typed password afresh and comparing would fail.
TEST(PasswordHash, EachHashHasItsOwnSalt) {
  std::string a, b;
  ASSERT_TRUE(rt::hashPassword("SECRET", a));
  ASSERT_TRUE(rt::hashPassword("SECRET", b));
  EXPECT_NE(a, b);
  EXPECT_TRUE(rt::passwordMatches("SECRET", a));
  EXPECT_TRUE(rt::passwordMatches("SECRET", b));
}

TEST(PasswordHash, WhatIsNoHashMatchesNoPassword) {
  std::string good;
  ASSERT_TRUE(rt::hashPassword("X", good));
  std::string altered = good;
  // An ending 'a' becomes 'b' and any other ending becomes 'a', so the altered hash differs from
  // the good one whatever its last character is.
  altered.back() = altered.back() == 'a' ? 'b' : 'a';
  // What another program might leave in the hash column.
  for (const std::string& h : {std::string(), std::string("*"), std::string("!"), std::string("X"),
                               std::string("$y$"), std::string("*0"), altered,
                               std::string("$1$abc$def"), " " + good})
    EXPECT_FALSE(rt::passwordMatches("X", h)) << h;
  EXPECT_FALSE(rt::looksLikePasswordHash("X"));
  EXPECT_FALSE(rt::looksLikePasswordHash("$y$ j9T"));
}

TEST(PasswordHash, OverlongOrNulPasswordsAreRefused) {
  std::string hash;
  EXPECT_FALSE(rt::hashPassword(std::string(rt::kMaxPassword + 1, 'A'), hash));
  EXPECT_TRUE(hash.empty());
  // The length 5 is passed because a string built from the bare literal would stop at the NUL and
  // hold just "AB".
  EXPECT_FALSE(rt::hashPassword(std::string("AB\0CD", 5), hash));
  // The limit itself is still accepted; one character more is refused, both when hashing and when
  // matching.
  ASSERT_TRUE(rt::hashPassword(std::string(rt::kMaxPassword, 'A'), hash));
  EXPECT_TRUE(rt::passwordMatches(std::string(rt::kMaxPassword, 'A'), hash));
  EXPECT_FALSE(rt::passwordMatches(std::string(rt::kMaxPassword + 1, 'A'), hash));
}

TEST(PasswordHash, WipeLeavesNoCharacter) {
  std::string s = "HUNTER22";
  const char* p = s.data();
  // Wiping by pointer and size keeps the string's length at 8, so p can still be read back. The
  // string form below also empties it.
  rt::wipeSecret(s.data(), s.size());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], '\0');
  s = "HUNTER22";
  rt::wipeSecret(s);
  EXPECT_TRUE(s.empty());
}

TEST(SecureRandom, DrawsStayInRangeAndReachEveryValue) {
  struct Case { int64_t lo, hi; };
  for (const Case c : {Case{10000000, 99999999}, Case{0, 3}, Case{-5, -5}, Case{-2, 2}}) {
    std::set<int64_t> seen;
    for (int i = 0; i < 400; ++i) {
      int64_t v = 0;
      ASSERT_TRUE(rt::secureRandom(c.lo, c.hi, v));
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
      seen.insert(v);
    }
    // In 400 draws a range of 4 or 5 values is practically certain to show each one: -2 to 2 must
    // give 2 - (-2) + 1 = 5 distinct values.
    if (c.hi - c.lo < 10) EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo + 1)) << c.lo;
    else EXPECT_GT(seen.size(), 390u) << "400 draws of 90 million values hardly repeat";
  }
  int64_t v = 7;
  // Reversed bounds fail and leave the output as it was.
  EXPECT_FALSE(rt::secureRandom(2, 1, v));
  EXPECT_EQ(v, 7);
  // The full range has 2^64 values, a count that does not fit in 64 bits, so a plain hi - lo + 1
  // would overflow.
  EXPECT_TRUE(rt::secureRandom(INT64_MIN, INT64_MAX, v));
}

}  // namespace
