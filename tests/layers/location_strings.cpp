/*
 * Steps through C++ source text just far enough to tell comments, raw strings and quoted literals
 * apart, and collects the string literals shaped like a location. Those of a whole tree can be
 * gathered into one list, which is then grouped by text to report repeated, malformed and overlong
 * ones.
 */
#include "location_strings.h"

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace layers {
namespace fs = std::filesystem;

std::vector<Literal> locationLiterals(const std::string& src, const std::string& file) {
  static const std::regex looksLikeLocation(R"(^[A-Z][A-Z0-9]*_*/[A-Za-z0-9]*$)");
  std::vector<Literal> found;
  int line = 1;
  size_t i = 0;
  const size_t n = src.size();
  // The scan position moves only through here, which keeps the line count right; a target past the
  // end stops at the end.
  auto advance = [&](size_t to) {
    for (; i < to && i < n; ++i)
      if (src[i] == '\n') ++line;
  };
  while (i < n) {
    const char c = src[i];
    if (c == '/' && i + 1 < n && src[i + 1] == '/') {
      advance(src.find('\n', i) == std::string::npos ? n : src.find('\n', i));
    } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
      const size_t end = src.find("*/", i + 2);
      advance(end == std::string::npos ? n : end + 2);
    } else if (c == 'R' && i + 1 < n && src[i + 1] == '"') {   // raw string: R"d( ... )d"
      // Raw strings are skipped whole, so quotes inside them open no literal and their text is not
      // collected.
      const size_t open = src.find('(', i + 2);
      const std::string close = ")" + src.substr(i + 2, open - (i + 2)) + "\"";
      const size_t end = open == std::string::npos ? n : src.find(close, open);
      advance(end == std::string::npos ? n : end + close.size());
    } else if (c == '"' || c == '\'') {
      const int startLine = line;
      std::string text;
      size_t j = i + 1;
      // Stopping at a newline limits an unpaired quote to its own line.
      for (; j < n && src[j] != c && src[j] != '\n'; ++j) {
        // The backslash and the character after it are both kept, so an escaped quote does not end
        // the literal.
        if (src[j] == '\\' && j + 1 < n) text += src[j++];
        text += src[j];
      }
      // Character literals are scanned too, so that '"' does not open a string, but they are not
      // collected.
      if (c == '"' && std::regex_match(text, looksLikeLocation)) found.push_back({text, file, startLine});
      advance(j + 1);
    } else {
      advance(i + 1);
    }
  }
  return found;
}

std::vector<std::string> locationProblems(const std::vector<Literal>& literals) {
  static const std::regex moduleLine(R"(^[A-Z][A-Z0-9]*_*/[0-9]+$)");
  // Sorted by text, so problems come in a stable order; the pointers refer to the caller's vector.
  std::map<std::string, std::vector<const Literal*>> byText;
  for (const Literal& l : literals) byText[l.text].push_back(&l);
  std::vector<std::string> problems;
  for (const auto& [text, uses] : byText) {
    std::string places;
    for (const Literal* l : uses) places += " " + l->file + ":" + std::to_string(l->line);
    if (uses.size() > 1) problems.push_back("\"" + text + "\" is used at" + places);
    if (!std::regex_match(text, moduleLine)) problems.push_back("\"" + text + "\" is not module/line:" + places);
    // The checks are independent, so one text can give several problems. ZEPH01/ with 22 digits
    // has 29 characters: well formed, yet too long.
    if (text.size() > 25) problems.push_back("\"" + text + "\" is longer than 25 characters:" + places);
  }
  return problems;
}

std::vector<Literal> locationLiteralsUnder(const fs::path& srcRoot) {
  std::vector<Literal> all;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(srcRoot)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    for (Literal& l : locationLiterals(text.str(), e.path().lexically_relative(srcRoot).generic_string()))
      all.push_back(std::move(l));
  }
  return all;
}

}  // namespace layers
