// Code page 437, the character set of the records and of the screen, and its
// conversion to and from UTF-8.
//
// Two readings of the same 256 bytes:
//  - On SCREEN every byte is a glyph: 0x00 is a blank, 0x01-0x1F and 0x7F are the
//    DOS pictures (☺ ☻ ♥ … ► ◄ … ↑ ↓ → ← … ▲ ▼, ⌂), 0x20-0x7E are ASCII and
//    0x80-0xFF the accented letters, box drawing and symbols (Ç ü é … ╔ ═ ╗ … ■).
//  - In STORAGE (text written to the data files and read by other programs)
//    bytes below 0x80 stay themselves, control characters included, and only
//    0x80-0xFF become their Unicode characters, so plain ASCII text is stored
//    byte for byte.
// Both directions are exact: decoding what was encoded gives the original bytes
// back (on screen 0x00 and 0x20 both show as a blank, which decodes as 0x20). Decoding accepts both readings (a ► or a 0x10 both become
// 0x10); a character outside code page 437, or malformed UTF-8, becomes '?'.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt::cp437 {

// The Unicode character a byte shows as on screen (0x00 shows as a blank).
char32_t screenChar(uint8_t b);
// The Unicode character a byte is stored as (bytes below 0x80 are themselves).
char32_t storageChar(uint8_t b);
// The byte for a Unicode character in either reading, or nullopt when code page
// 437 has no such character.
std::optional<uint8_t> byteFor(char32_t c);

// Whole strings. `toScreenUtf8` is what a terminal is sent; `toStorageUtf8` is
// what a data file keeps; `fromUtf8` reverses both.
std::string toScreenUtf8(std::string_view cp437);
std::string toStorageUtf8(std::string_view cp437);
std::string fromUtf8(std::string_view utf8);

// Appends the UTF-8 form of one character.
void appendUtf8(std::string& out, char32_t c);
// Writes it to `out` instead: its length in bytes, 1 to 4.
int encodeUtf8(char32_t c, char out[4]);

// Letters and their case: A-Z, a-z, the accented letters of the code page and ß.
// A letter without a capital (è, à, ÿ, ß ...) is its own capital, and the reverse.
bool isLetter(uint8_t b);
bool isUpper(uint8_t b);
uint8_t toUpper(uint8_t b);
uint8_t toLower(uint8_t b);

}  // namespace rt::cp437
