/*
 * Makes and checks password hashes through crypt_rn. Both paths copy the password into a Phrase
 * and work in a State, whose destructors wipe them on every return, early ones included.
 * looksLikePasswordHash() guards both: it vets a new hash before it is handed out and a stored one
 * before it is used as a setting.
 */
#include "runtime/password_hash.h"

#include <crypt.h>

#include <cstring>
#include <memory>

namespace rt {
namespace {

// yescrypt with the library's default cost.
constexpr const char* kMethod = "$y$";

// The phrase as crypt_rn wants it, NUL-terminated, in a buffer wiped afterwards.
struct Phrase {
  char text[kMaxPassword + 1] = {};
  bool set(std::string_view p) {
    if (p.size() > kMaxPassword || p.find('\0') != std::string_view::npos) return false;
    std::memcpy(text, p.data(), p.size());
    text[p.size()] = '\0';
    return true;
  }
  ~Phrase() { wipeSecret(text, sizeof text); }
};

// The hashing state (about 32 KiB), zeroed before use as crypt_rn requires and
// wiped after it.
struct State {
  std::unique_ptr<crypt_data> data = std::make_unique<crypt_data>();
  State() { std::memset(data.get(), 0, sizeof(crypt_data)); }
  ~State() { wipeSecret(data.get(), sizeof(crypt_data)); }
};

bool constantTimeEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differing bits pile up in diff with no early exit, so the time taken does not tell where the
  // first difference lies.
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

void wipeSecret(void* p, size_t n) {
  if (p && n) explicit_bzero(p, n);
}

void wipeSecret(std::string& s) {
  wipeSecret(s.data(), s.size());
  s.clear();
}

bool looksLikePasswordHash(std::string_view text) {
  if (!text.starts_with(kMethod) || text.size() > kMaxPasswordHash) return false;
  for (char c : text)
    if (c <= ' ' || c > '~') return false;
  // The search starts after the "$y$" prefix: "$y$j9T$..." has its next "$" at index 6, while
  // "$y$" alone is refused.
  return text.find('$', 3) != std::string_view::npos;
}

bool hashPassword(std::string_view password, std::string& hash) {
  hash.clear();
  Phrase phrase;
  if (!phrase.set(password)) return false;
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  // Given no random bytes, the library draws the salt itself.
  if (!crypt_gensalt_rn(kMethod, 0, nullptr, 0, setting, sizeof setting)) return false;
  State state;
  const char* out = crypt_rn(phrase.text, setting, state.data.get(), sizeof(crypt_data));
  if (!out || !looksLikePasswordHash(out)) return false;
  // out points into state, so it is copied before state is wiped.
  hash = out;
  return true;
}

bool passwordMatches(std::string_view password, std::string_view hash) {
  if (!looksLikePasswordHash(hash)) return false;
  Phrase phrase;
  if (!phrase.set(password)) return false;
  // A string_view need not end in a NUL, which crypt_rn needs.
  const std::string setting(hash);
  State state;
  const char* out = crypt_rn(phrase.text, setting.c_str(), state.data.get(), sizeof(crypt_data));
  return out && out[0] != '*' && constantTimeEqual(out, hash);
}

}  // namespace rt
