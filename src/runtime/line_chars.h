// Line-drawing characters of code page 437 as four arms (up, down, left, right),
// each absent, single or double. Drawing a line over a cell that already holds a
// line character merges the two, so a single line drawn across a double frame
// ends in the joints (╟───╢) and lines that cross make a cross (┼ ╫ ╪ ╬).
// Code page 437 has no glyph that mixes styles on one axis (single up, double
// down) and none for a lone arm; merging resolves those to the style being
// drawn and to a full line, so the result is always a real glyph.
#pragma once
#include <cstdint>
#include <optional>

namespace rt::lines {

enum Style : uint8_t { NoArm = 0, Single = 1, Double = 2 };

struct Arms {
  Style up = NoArm, down = NoArm, left = NoArm, right = NoArm;
  bool operator==(const Arms&) const = default;
  bool any() const { return up || down || left || right; }
};

// The arms of a cp437 line character; nothing for any other character.
std::optional<Arms> armsOf(uint8_t ch);

// The cp437 character for these arms (resolved as described above, `drawn` being
// the style of the line being drawn). A blank for no arms at all.
uint8_t charFor(Arms arms, Style drawn);

// `existing` cell character with the arms of a new line added.
uint8_t merge(uint8_t existing, Arms added, Style drawn);

}  // namespace rt::lines
