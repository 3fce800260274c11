/*
 * Converts between code page 437 bytes and Unicode with two fixed tables, one for the low screen
 * glyphs and one for the upper half. Encoding indexes the tables by byte and writes the character
 * as UTF-8. Decoding takes one UTF-8 sequence at a time and searches a sorted reverse table built
 * from the same two tables, so a change to either reaches both directions. The letter functions at
 * the end work on the bytes directly, through a short list of small and capital pairs.
 */
#include "runtime/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace rt::cp437 {
namespace {

// Screen glyphs of 0x00-0x1F (0x00 is shown blank).
constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t kHouse = 0x2302;  // 0x7F

// 0x80-0xFF.
constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Reverse lookup of every non-ASCII character in either reading, sorted by character.
struct Reverse {
  // Exactly full after construction: 31 low glyphs, the house and 128 high characters make 160.
  std::array<std::pair<char32_t, uint8_t>, 32 + 128> entries{};
  Reverse() {
    size_t n = 0;
    // Starts at 1: the blank shown for 0x00 is the ASCII space, which has to decode as 0x20.
    for (int b = 1; b < 32; ++b) entries[n++] = {kLow[b], static_cast<uint8_t>(b)};
    entries[n++] = {kHouse, 0x7F};
    for (int b = 0; b < 128; ++b) entries[n++] = {kHigh[b], static_cast<uint8_t>(0x80 + b)};
    std::sort(entries.begin(), entries.begin() + n);
    count = n;
  }
  size_t count = 0;
};

const Reverse& reverse() {
  // Built on the first lookup of a character beyond ASCII and only read afterwards.
  static const Reverse r;
  return r;
}

// Decodes one UTF-8 sequence at s[i]; advances i. Malformed input yields nullopt
// and consumes one byte.
std::optional<char32_t> decodeOne(std::string_view s, size_t& i) {
  const auto c0 = static_cast<uint8_t>(s[i]);
  if (c0 < 0x80) { ++i; return c0; }
  int len = 0;
  char32_t cp = 0, min = 0;
  // `min` is the smallest character that needs this length; the check after the loop uses it to
  // refuse longer forms than necessary. Example: E2 96 BA has length 3, and its bits 2, 0x16 and
  // 0x3A join to 0x25BA.
  if ((c0 & 0xE0) == 0xC0) { len = 2; cp = c0 & 0x1F; min = 0x80; }
  else if ((c0 & 0xF0) == 0xE0) { len = 3; cp = c0 & 0x0F; min = 0x800; }
  else if ((c0 & 0xF8) == 0xF0) { len = 4; cp = c0 & 0x07; min = 0x10000; }
  else { ++i; return std::nullopt; }
  // The sequence is cut off by the end of the text. Checking here keeps the loop below from
  // reading past it.
  if (i + len > s.size()) { ++i; return std::nullopt; }
  for (int k = 1; k < len; ++k) {
    const auto ck = static_cast<uint8_t>(s[i + k]);
    if ((ck & 0xC0) != 0x80) { ++i; return std::nullopt; }
    cp = (cp << 6) | (ck & 0x3F);
  }
  // Refuses overlong forms (C0 AF would be 0x2F, below 0x80), values past the end of Unicode and
  // surrogate halves.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return std::nullopt; }
  i += len;
  return cp;
}

}  // namespace

char32_t screenChar(uint8_t b) {
  if (b < 0x20) return kLow[b];
  // Must come before the ASCII test, which would return the control character 0x7F itself.
  if (b == 0x7F) return kHouse;
  if (b < 0x80) return b;
  return kHigh[b - 0x80];
}

char32_t storageChar(uint8_t b) { return b < 0x80 ? b : kHigh[b - 0x80]; }

std::optional<uint8_t> byteFor(char32_t c) {
  // Control characters come back as themselves, which is how the storage reading decodes.
  if (c < 0x80) return static_cast<uint8_t>(c);
  const Reverse& r = reverse();
  const auto end = r.entries.begin() + r.count;
  // Pairs compare by character first, and 0 is the lowest byte, so this lands on the entry for `c`
  // if there is one, otherwise on the next larger character or the end.
  const auto it = std::lower_bound(r.entries.begin(), end, std::pair<char32_t, uint8_t>{c, 0});
  if (it != end && it->first == c) return it->second;
  return std::nullopt;
}

// Writes no terminating zero and does not check that `c` is a valid character. Example: 0xE9 gives
// 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
int encodeUtf8(char32_t c, char out[4]) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

void appendUtf8(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, static_cast<size_t>(encodeUtf8(c, bytes)));
}

std::string toScreenUtf8(std::string_view text) {
  std::string out;
  // Three bytes are the most a table character takes, as all of them lie below 0x10000.
  out.reserve(text.size() * 3);
  for (char ch : text) appendUtf8(out, screenChar(static_cast<uint8_t>(ch)));
  return out;
}

std::string toStorageUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char ch : text) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x80) out.push_back(ch);
    else appendUtf8(out, kHigh[b - 0x80]);
  }
  return out;
}

std::string fromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    if (b < 0x80) { out.push_back(static_cast<char>(b)); ++i; continue; }
    // decodeOne moves `i` on in every case, so the loop ends. A well-formed character outside the
    // code page gives one '?', while a malformed sequence restarts one byte later: E2 96 at the
    // end of the text gives two.
    const std::optional<char32_t> c = decodeOne(utf8, i);
    const std::optional<uint8_t> byte = c ? byteFor(*c) : std::nullopt;
    out.push_back(byte ? static_cast<char>(*byte) : '?');
  }
  return out;
}

namespace {
// Small and capital of each accented letter that has both in the code page.
constexpr uint8_t kCasePairs[][2] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
    {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
};
// Letters beyond ASCII: 0x80-0x9A (Ç ü é ... Ö Ü), 0xA0-0xA5 (á í ó ú ñ Ñ) and
// ß (0xE1), a small letter without a capital.
bool isAccented(uint8_t b) { return (b >= 0x80 && b <= 0x9A) || (b >= 0xA0 && b <= 0xA5) || b == 0xE1; }
}  // namespace

bool isLetter(uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || isAccented(b);
}

// Not the same as toUpper(b) == b, which also holds for digits and for small letters without a
// capital, such as ß.
bool isUpper(uint8_t b) {
  if (b >= 'A' && b <= 'Z') return true;
  for (const auto& p : kCasePairs)
    if (p[1] == b) return true;
  return false;
}

uint8_t toUpper(uint8_t b) {
  if (b >= 'a' && b <= 'z') return static_cast<uint8_t>(b - 32);
  for (const auto& p : kCasePairs)
    if (p[0] == b) return p[1];
  return b;
}

uint8_t toLower(uint8_t b) {
  if (b >= 'A' && b <= 'Z') return static_cast<uint8_t>(b + 32);
  for (const auto& p : kCasePairs)
    if (p[1] == b) return p[0];
  return b;
}

}  // namespace rt::cp437
