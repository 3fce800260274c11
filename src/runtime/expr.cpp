/*
 * Supplies one-based text functions, reading of numbers out of text, random numbers and a few
 * facts about the running process. The text functions take views and build new strings, so the
 * caller's text is left as it was. Two values live as long as the process, the random generator
 * and the command tail. Each sits in a function-local static behind one accessor, and nothing here
 * locks them while they are used.
 */
#include "runtime/expr.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <fstream>
#include <random>
#include <sstream>

#include "runtime/picture.h"

namespace rt {
namespace {

constexpr size_t kCommandTailMax = 128;

// The result is a view into the caller's text and lives no longer than that text. Blanks only: a
// tab stays.
std::string_view trimBlanks(std::string_view t) {
  size_t b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = t.find_last_not_of(' ');
  return t.substr(b, e - b + 1);
}

// Pads or cuts to exactly width bytes. The width must not be negative, since the cast would make
// it a huge size; callers replace a negative width first.
std::string fit(std::string s, int64_t width) {
  s.resize(static_cast<size_t>(width), ' ');
  return s;
}

std::mt19937_64& generator() {
  static std::mt19937_64 g{std::random_device{}()};
  return g;
}

std::string& tail() {
  static std::string t;
  return t;
}

}  // namespace

std::string clip(std::string_view text) {
  size_t e = text.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(text.substr(0, e + 1));
}

std::string sub(std::string_view text, int64_t start, int64_t length) {
  if (length <= 0) return {};
  // Only the lower end is clamped here; last is still worked out from the original start, so
  // positions before 1 use up length. SUB("ABC", 0, 2) gets first = 1 and last = 1.
  int64_t first = std::max<int64_t>(start, 1);
  // last position wanted, without overflowing on huge lengths
  int64_t last = start > INT64_MAX - length ? INT64_MAX : start + length - 1;
  last = std::min<int64_t>(last, static_cast<int64_t>(text.size()));
  if (first > last) return {};
  return std::string(text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
}

int64_t instring(std::string_view needle, std::string_view text, int64_t step, int64_t start) {
  if (needle.empty() || needle.size() > text.size()) return 0;
  if (step < 1) step = 1;
  if (start < 1) start = 1;
  // The needle is no longer than the text at this point, so the unsigned subtraction cannot wrap
  // and lastStart is at least 1. A needle of 2 in a text of 5 gives 4.
  const int64_t lastStart = static_cast<int64_t>(text.size() - needle.size()) + 1;
  for (int64_t p = start; p <= lastStart; p += step) {
    if (text.compare(static_cast<size_t>(p - 1), needle.size(), needle) == 0) return p;
    // Tested before the loop adds step, because a huge step would overflow p.
    if (p > INT64_MAX - step) break;
  }
  return 0;
}

// Compares byte ranges rather than calling toupper, so the result does not depend on the locale.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string center(std::string_view text, int64_t width) {
  if (width < 0) width = static_cast<int64_t>(text.size());
  std::string_view core = trimBlanks(text);
  if (static_cast<int64_t>(core.size()) >= width) return std::string(core.substr(0, static_cast<size_t>(width)));
  // Halving rounds down and fit() supplies the right side: 3 characters in a width of 8 get 2
  // blanks before and 3 after.
  size_t left = static_cast<size_t>(width - static_cast<int64_t>(core.size())) / 2;
  return fit(std::string(left, ' ') + std::string(core), width);
}

std::string leftJustify(std::string_view text, int64_t width) {
  if (width < 0) width = static_cast<int64_t>(text.size());
  size_t b = text.find_first_not_of(' ');
  return fit(b == std::string_view::npos ? std::string() : std::string(text.substr(b)), width);
}

std::string rightJustify(std::string_view text, int64_t width) {
  if (width < 0) width = static_cast<int64_t>(text.size());
  // Leading blanks count as text here: "  AB " in width 5 keeps "  AB" and gains one blank in
  // front.
  std::string core = clip(text);
  if (static_cast<int64_t>(core.size()) >= width) return core.substr(0, static_cast<size_t>(width));
  return std::string(static_cast<size_t>(width) - core.size(), ' ') + core;
}

std::string chr(int64_t code) {
  if (code < 0 || code > 255) return {};
  return std::string(1, static_cast<char>(static_cast<unsigned char>(code)));
}

bool isNumeric(std::string_view text) {
  std::string_view t = trimBlanks(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') digits = true;
    else if (t[i] == '.' && !point) point = true;
    else return false;
  }
  // A sign or a point alone is not a number, nor is blank text, so at least one digit must have
  // been seen.
  return digits;
}

double deformat(std::string_view text) {
  std::string_view t = trimBlanks(text);
  size_t firstDigit = t.find_first_of("0123456789");
  if (firstDigit == std::string_view::npos) return 0;
  size_t lastDigit = t.find_last_of("0123456789");
  // A digit was found, so t is not empty and front() and back() are valid. When the last digit
  // ends the text, substr starts at the size and gives an empty view.
  bool negative = t.substr(0, firstDigit).find('-') != std::string_view::npos ||
                  t.substr(lastDigit + 1).find('-') != std::string_view::npos ||
                  (t.front() == '(' && t.back() == ')');
  std::string clean;
  bool point = false;
  for (char c : t) {
    if (c >= '0' && c <= '9') clean += c;
    else if (c == '.' && !point) { clean += c; point = true; }
  }
  double v = 0;
  // The cleaned text holds digits and at most one point, and from_chars ignores the locale. A
  // number too large for a double leaves v at 0.
  std::from_chars(clean.data(), clean.data() + clean.size(), v);
  return negative ? -v : v;
}

double deformat(std::string_view text, std::string_view pictureNotation) {
  return Picture::parse(pictureNotation).parseNumber(text).value_or(0.0);
}

int64_t random(int64_t low, int64_t high) {
  // The distribution requires low <= high; reversed bounds would be undefined behaviour.
  if (low > high) std::swap(low, high);
  return std::uniform_int_distribution<int64_t>{low, high}(generator());
}

void seedRandom(uint64_t seed) { generator().seed(seed); }

int64_t freeMemory() {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    // 13 is the length of "MemAvailable:"; the extraction skips the blanks after it. The figure is
    // in units of 1024 bytes.
    std::istringstream fields(line.substr(13));
    int64_t kilobytes = 0;
    if (fields >> kilobytes) return kilobytes * 1024;
    return 0;
  }
  return 0;
}

std::string currentDirectory() {
  std::string buf(256, '\0');
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    // Only a buffer that is too small is worth another try. The size doubles from 256 up to
    // 2097152 bytes, and a failure at that size gives up.
    if (errno != ERANGE || buf.size() > (1u << 20)) return {};
    buf.resize(buf.size() * 2);
  }
  // The buffer is usually longer than the path, so it is cut at the terminator getcwd wrote.
  buf.resize(buf.find('\0'));
  return buf;
}

void setCommandTail(std::string_view text) {
  // Cut first, then clipped, so blanks that the cut leaves at the end go too.
  std::string t(text.substr(0, std::min(text.size(), kCommandTailMax)));
  tail() = clip(t);
}

void setCommandTail(int argc, const char* const* argv, int first) {
  std::string joined;
  for (int i = first; i < argc; ++i) {
    if (i > first) joined += ' ';
    joined += argv[i];
  }
  setCommandTail(joined);
}

// The reference is to the stored string itself, so a later setCommandTail() changes what the
// caller sees through it.
const std::string& commandTail() { return tail(); }

}  // namespace rt
