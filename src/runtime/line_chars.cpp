#include "runtime/line_chars.h"

#include <array>

namespace rt::lines {
namespace {

struct Entry { uint8_t ch; Arms arms; };
constexpr Style N = NoArm, S = Single, D = Double;

// Every line character of cp437 (0xB3..0xDA less the shades and blocks).
constexpr std::array<Entry, 40> kTable{{
    {0xB3, {S, S, N, N}}, {0xB4, {S, S, S, N}}, {0xB5, {S, S, D, N}}, {0xB6, {D, D, S, N}},
    {0xB7, {N, D, S, N}}, {0xB8, {N, S, D, N}}, {0xB9, {D, D, D, N}}, {0xBA, {D, D, N, N}},
    {0xBB, {N, D, D, N}}, {0xBC, {D, N, D, N}}, {0xBD, {D, N, S, N}}, {0xBE, {S, N, D, N}},
    {0xBF, {N, S, S, N}}, {0xC0, {S, N, N, S}}, {0xC1, {S, N, S, S}}, {0xC2, {N, S, S, S}},
    {0xC3, {S, S, N, S}}, {0xC4, {N, N, S, S}}, {0xC5, {S, S, S, S}}, {0xC6, {S, S, N, D}},
    {0xC7, {D, D, N, S}}, {0xC8, {D, N, N, D}}, {0xC9, {N, D, N, D}}, {0xCA, {D, N, D, D}},
    {0xCB, {N, D, D, D}}, {0xCC, {D, D, N, D}}, {0xCD, {N, N, D, D}}, {0xCE, {D, D, D, D}},
    {0xCF, {S, N, D, D}}, {0xD0, {D, N, S, S}}, {0xD1, {N, S, D, D}}, {0xD2, {N, D, S, S}},
    {0xD3, {D, N, N, S}}, {0xD4, {S, N, N, D}}, {0xD5, {N, S, N, D}}, {0xD6, {N, D, N, S}},
    {0xD7, {D, D, S, S}}, {0xD8, {S, S, D, D}}, {0xD9, {S, N, S, N}}, {0xDA, {N, S, N, S}},
}};

// One axis: both arms get one style (the drawn one when they disagree).
void resolveAxis(Style& a, Style& b, Style drawn) {
  if (a && b && a != b) a = b = drawn;
}

}  // namespace

std::optional<Arms> armsOf(uint8_t ch) {
  for (const Entry& e : kTable)
    if (e.ch == ch) return e.arms;
  return std::nullopt;
}

uint8_t charFor(Arms arms, Style drawn) {
  if (!arms.any()) return ' ';
  resolveAxis(arms.up, arms.down, drawn);
  resolveAxis(arms.left, arms.right, drawn);
  const bool vertical = arms.up || arms.down, horizontal = arms.left || arms.right;
  // A lone arm on an axis with nothing across it: draw the whole line.
  if (vertical && !horizontal) arms.up = arms.down = arms.up ? arms.up : arms.down;
  if (horizontal && !vertical) arms.left = arms.right = arms.left ? arms.left : arms.right;
  // One arm on each axis is a corner (└ ╔ ...), which the table holds.
  for (const Entry& e : kTable)
    if (e.arms == arms) return e.ch;
  return ' ';  // not reached: every resolved combination is in the table
}

uint8_t merge(uint8_t existing, Arms added, Style drawn) {
  Arms arms = armsOf(existing).value_or(Arms{});
  auto take = [](Style& have, Style add) { if (add) have = add; };
  take(arms.up, added.up);
  take(arms.down, added.down);
  take(arms.left, added.left);
  take(arms.right, added.right);
  return charFor(arms, drawn);
}

}  // namespace rt::lines
