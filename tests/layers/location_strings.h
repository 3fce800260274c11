// The location strings of the source: every string literal of the code (not of
// comments) that names a module and what follows a slash, as "ZEPH06/471" or
// "OPEN_/53" do. Each CHKERR call site passes its own, so the log and the error
// screen say exactly where a run ended.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace layers {

struct Literal {
  std::string text;   // without the quotes
  std::string file;
  int line = 0;
};

// The location-like literals of one source text: a module name (capitals and
// digits, then underscores, as ZEPH19 or CLNRPT_), a slash, and letters or
// digits up to the closing quote (a path such as "MENU/ADS.DAT" is none).
// Comments are skipped.
std::vector<Literal> locationLiterals(const std::string& source, const std::string& file);

// What is wrong with a set of them: one literal used at two places, a text that
// is not module/line (digits after the slash), longer than 25 characters.
// Each problem is one line naming the places.
std::vector<std::string> locationProblems(const std::vector<Literal>& literals);

// All of them under `srcRoot` (.h and .cpp files).
std::vector<Literal> locationLiteralsUnder(const std::filesystem::path& srcRoot);

}  // namespace layers
