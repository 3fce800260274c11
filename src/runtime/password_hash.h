// Password hashes for the logon: the system's own slow, salted password hashing
// (yescrypt, through libxcrypt), so that no password is ever kept or compared in
// the clear.
//
// Guarantees:
//  - hashPassword makes a new hash with a fresh salt from the system's secure
//    random source: the same password hashed twice gives two different hashes.
//    The hash is a crypt(5) string ("$y$j9T$...") of printable ASCII without
//    blanks, at most kMaxPasswordHash characters.
//  - passwordMatches hashes the password with the salt and cost kept in `hash`
//    and compares the result with `hash` in constant time. Anything that is not a
//    hash of this system (empty, garbled, a disabled "*" or "!" entry) matches no
//    password.
//  - The password is taken whole: no length limit below kMaxPassword and no
//    cutting; a password longer than that, or holding a NUL byte, is refused
//    (no hash, no match).
//  - Every buffer these functions copy the password or the hashing state into
//    is wiped before they return. The caller wipes its own copy (wipeSecret).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

constexpr size_t kMaxPassword = 255;
constexpr size_t kMaxPasswordHash = 127;

// False when no hash could be made (a refused password, or the hashing library
// failed); `hash` is then empty.
bool hashPassword(std::string_view password, std::string& hash);

bool passwordMatches(std::string_view password, std::string_view hash);

// Whether `text` has the form of a hash hashPassword makes ("$y$" and the rest):
// for telling a stored hash from a password someone wrote in its place.
bool looksLikePasswordHash(std::string_view text);

// Overwrites n bytes at p with zeros, in a way the compiler may not leave out.
void wipeSecret(void* p, size_t n);
void wipeSecret(std::string& s);   // its characters, then clears it

}  // namespace rt
